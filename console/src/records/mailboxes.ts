import { z } from 'zod';
import { Email, Timestamp } from './primitives';
import { AutomationName } from './automations';

// Connected mailboxes and their OAuth sign-in. No record here ever carries a token.

export const MailboxProvider = z.enum(['icloud', 'gmail', 'outlook', 'fastmail', 'custom']);
export type MailboxProvider = z.infer<typeof MailboxProvider>;

export const OAuthProvider = z.enum(['google', 'microsoft']);
export type OAuthProvider = z.infer<typeof OAuthProvider>;

export const SignInFlow = z.enum(['browser', 'device']);
export type SignInFlow = z.infer<typeof SignInFlow>;

export const SignInState = z.enum(['pending', 'signed_in', 'failed', 'expired', 'cancelled']);
export type SignInState = z.infer<typeof SignInState>;

export const HostName = z.string().regex(/^[A-Za-z0-9.-]+$/, 'a host name');
export type HostName = z.infer<typeof HostName>;

export const MailboxFolder = z.object({
  folder: z.string(),
  connected: z.boolean(),
  // Watched with IMAP IDLE rather than polled.
  idle: z.boolean(),
  lastCheckAt: Timestamp.nullable(),
  error: z.string().nullable(),
});
export type MailboxFolder = z.infer<typeof MailboxFolder>;

export const MailboxOAuth = z.object({
  provider: OAuthProvider,
  clientId: z.string(),
  signedIn: z.boolean(),
  account: z.string().nullable(),
  scopes: z.array(z.string()),
  accessTokenExpiresAt: Timestamp.nullable(),
  refreshable: z.boolean(),
  signedInAt: Timestamp.nullable(),
  lastRefreshAt: Timestamp.nullable(),
  lastError: z.string().nullable(),
});
export type MailboxOAuth = z.infer<typeof MailboxOAuth>;

export const MailboxAuth = z.enum(['password', 'oauth']);
export type MailboxAuth = z.infer<typeof MailboxAuth>;

export const Mailbox = z.object({
  name: z.string(),
  address: z.string(),
  imapHost: z.string(),
  smtpHost: z.string(),
  connected: z.boolean(),
  folders: z.array(MailboxFolder),
  automations: z.array(z.string()),
  auth: MailboxAuth.default('password'),
  oauth: MailboxOAuth.nullable().default(null),
});
export type Mailbox = z.infer<typeof Mailbox>;

export const MailboxSignInRequest = z.strictObject({
  flow: SignInFlow.default('browser'),
});
export type MailboxSignInRequest = z.infer<typeof MailboxSignInRequest>;

/**
 * A browser sign-in names the page to open (`url`, returning to `redirectUri`);
 * a device sign-in names a code to enter at `verificationUri`.
 */
export const MailboxSignIn = z.object({
  id: z.string(),
  mailbox: z.string(),
  provider: OAuthProvider,
  flow: SignInFlow,
  state: SignInState,
  url: z.string().nullable(),
  redirectUri: z.string().nullable(),
  userCode: z.string().nullable(),
  verificationUri: z.string().nullable(),
  verificationUriComplete: z.string().nullable(),
  expiresAt: Timestamp,
  account: z.string().nullable(),
  error: z.string().nullable(),
});
export type MailboxSignIn = z.infer<typeof MailboxSignIn>;

/** For a browser sign-in whose redirect never reached the loopback address. */
export const MailboxSignInFinish = z.strictObject({
  redirectUrl: z.string().min(1).max(8192),
});
export type MailboxSignInFinish = z.infer<typeof MailboxSignInFinish>;

export const MailboxOAuthSettings = z.strictObject({
  provider: OAuthProvider,
  clientId: z.string().min(1).max(512).optional(),
  tenant: z.string().min(1).max(128).optional(),
  clientSecret: z.string().min(1).max(1024).optional(),
});
export type MailboxOAuthSettings = z.infer<typeof MailboxOAuthSettings>;

const Port = z.int().min(1).max(65535);

export const MailboxRequest = z
  .strictObject({
    name: AutomationName,
    provider: MailboxProvider.default('custom'),
    address: Email,
    username: z.string().min(1).max(320).optional(),
    password: z.string().min(1).max(1024).optional(),
    oauth: MailboxOAuthSettings.optional(),
    imapHost: HostName.optional(),
    imapPort: Port.optional(),
    smtpHost: HostName.optional(),
    smtpPort: Port.optional(),
    folders: z.array(z.string().min(1).max(200)).min(1).max(20).optional(),
    verify: z.boolean().default(true),
  })
  .refine((m) => (m.password !== undefined) !== (m.oauth !== undefined), {
    message: 'give a password or oauth, not both',
  });
export type MailboxRequest = z.infer<typeof MailboxRequest>;

export const MailboxAdded = z.object({
  // The block appended to the configuration file.
  appended: z.string(),
  secret: z.string(),
  restartRequired: z.literal(true),
});
export type MailboxAdded = z.infer<typeof MailboxAdded>;
