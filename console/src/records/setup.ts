import { z } from 'zod';
import { Timestamp, Url } from './primitives';

// System checks of the setup and connecting a Git host.

export const CheckStatus = z.enum(['ok', 'warn', 'fail']);
export type CheckStatus = z.infer<typeof CheckStatus>;

/** A fix the console can start. */
export const CheckAction = z.enum(['enable_wsl2']);
export type CheckAction = z.infer<typeof CheckAction>;

export const SystemCheck = z.object({
  id: z.string(),
  title: z.string(),
  status: CheckStatus,
  detail: z.string(),
  fix: z.string().nullable(),
  action: CheckAction.optional(),
});
export type SystemCheck = z.infer<typeof SystemCheck>;

export const SystemChecks = z.object({
  checks: z.array(SystemCheck),
  checkedAt: Timestamp,
});
export type SystemChecks = z.infer<typeof SystemChecks>;

export const Wsl2Enable = z.object({
  started: z.boolean(),
  detail: z.string(),
});
export type Wsl2Enable = z.infer<typeof Wsl2Enable>;

export const GitHostRepo = z.object({
  name: z
    .string()
    .regex(/^[\w.-]+$/, 'letters, digits, ".", "_" and "-" only')
    .max(64),
  path: z.string().min(1).max(4096),
  remote: z.string().regex(/^[\w.-]+(?:\/[\w.-]+)+$/, 'must look like "owner/name"'),
});
export type GitHostRepo = z.infer<typeof GitHostRepo>;

/** Appends a Git host and one repository to the configuration; applied at the next start. */
export const GitHostRequest = z.object({
  host: z.enum(['github', 'gitlab']),
  // The vault secret that holds the token.
  tokenSecret: z.string().regex(/^[a-z0-9][a-z0-9_.-]{0,63}$/),
  apiUrl: Url.optional(),
  repo: GitHostRepo,
});
export type GitHostRequest = z.infer<typeof GitHostRequest>;

export const GitHostAdded = z.object({
  appended: z.string(),
  restartRequired: z.boolean(),
});
export type GitHostAdded = z.infer<typeof GitHostAdded>;
