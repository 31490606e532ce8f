import { z } from 'zod';
import { Preset } from './presets';
import { Timestamp, Url } from './primitives';
import { UsageWindow } from './usage';

export const ClaudeMode = z.enum(['subscription', 'api_key', 'bedrock', 'vertex', 'off']);
export type ClaudeMode = z.infer<typeof ClaudeMode>;

/** The modes the console can choose. */
export const ClaudeSettingMode = z.enum(['off', 'subscription', 'api_key']);
export type ClaudeSettingMode = z.infer<typeof ClaudeSettingMode>;

export const Effort = z.enum(['low', 'medium', 'high', 'xhigh', 'max']);
export type Effort = z.infer<typeof Effort>;

export const ModelId = z
  .string()
  .trim()
  .min(1)
  .max(200)
  .regex(/^[A-Za-z0-9][\w.:@/[\]-]*$/, { message: 'a model id like "claude-sonnet-5-5"' });
export type ModelId = z.infer<typeof ModelId>;

export const AccountName = z
  .string()
  .regex(/^[a-z0-9][a-z0-9_-]{0,23}$/, { message: 'lowercase letters, digits, "_" and "-", up to 24' });
export type AccountName = z.infer<typeof AccountName>;

/** How work is spread over the Claude accounts. */
export const PoolMode = z.enum(['failover', 'spread']);
export type PoolMode = z.infer<typeof PoolMode>;

/** The code a sign-in page shows; passed to the waiting login, never stored. */
export const SignInCode = z.object({
  code: z
    .string()
    .trim()
    .min(1)
    .max(4000)
    .regex(/^[^\r\n]+$/, { message: 'The code is one line' }),
});
export type SignInCode = z.infer<typeof SignInCode>;

export const ApiKeyRequest = z.object({
  key: z
    .string()
    .trim()
    .min(8, { message: 'That does not look like an API key' })
    .max(1000)
    .regex(/^\S+$/, { message: 'An API key has no spaces or line breaks' }),
});
export type ApiKeyRequest = z.infer<typeof ApiKeyRequest>;

/** Where a Claude API key comes from; the key itself never comes back. */
export const ApiKeySource = z.object({
  source: z.enum(['vault', 'env']),
  name: z.string(),
  stored: z.boolean(),
  editable: z.boolean(),
});
export type ApiKeySource = z.infer<typeof ApiKeySource>;

/** How to attach a terminal to a sandbox. */
export const SandboxAttach = z.object({
  command: z.string(),
  args: z.array(z.string()),
  env: z.record(z.string(), z.string()),
});
export type SandboxAttach = z.infer<typeof SandboxAttach>;

export const ClaudeLoginSandbox = z.object({
  id: z.string(),
  attach: SandboxAttach,
  expiresAt: Timestamp,
});
export type ClaudeLoginSandbox = z.infer<typeof ClaudeLoginSandbox>;

/** The sign-in address that a browser login prints. */
export const BrowserLogin = z.object({
  id: z.string(),
  url: Url,
  expiresAt: Timestamp,
});
export type BrowserLogin = z.infer<typeof BrowserLogin>;

/** The Claude login as a task sandbox sees it. */
export const ClaudeLoginStatus = z.object({
  mode: ClaudeMode,
  loggedIn: z.boolean(),
  authMethod: z.string().nullable(),
  subscriptionType: z.string().nullable(),
  email: z.string().nullable(),
  lastLoginAt: Timestamp.nullish(),
});
export type ClaudeLoginStatus = z.infer<typeof ClaudeLoginStatus>;

export const ClaudeChoice = z.object({
  mode: ClaudeMode,
  model: z.string(),
  effort: Effort.nullable(),
});
export type ClaudeChoice = z.infer<typeof ClaudeChoice>;

export const ClaudeSettings = z.object({
  // As running.
  current: ClaudeChoice,
  // At the next start.
  next: ClaudeChoice,
  restartRequired: z.boolean(),
  canRestart: z.boolean(),
  apiKey: ApiKeySource,
  loginInProgress: z.boolean(),
  preset: Preset,
});
export type ClaudeSettings = z.infer<typeof ClaudeSettings>;

export const ClaudeSettingsUpdate = z.strictObject({
  mode: ClaudeSettingMode.optional(),
  model: ModelId.optional(),
  effort: Effort.nullable().optional(),
  // Apply at once.
  restart: z.boolean().optional(),
});
export type ClaudeSettingsUpdate = z.infer<typeof ClaudeSettingsUpdate>;

export const ClaudeAccountMode = z.enum(['subscription', 'api_key']);
export type ClaudeAccountMode = z.infer<typeof ClaudeAccountMode>;

export const VaultSecretName = z.string().regex(/^[a-z0-9][a-z0-9_.-]{0,63}$/);

/** A reference to a secret in the Supervisor's vault. */
export const VaultKeyRef = z.strictObject({ vault: VaultSecretName });
export type VaultKeyRef = z.infer<typeof VaultKeyRef>;

/** One further Claude account as the settings file holds it (snake_case keys). */
export const ClaudeAccountConfig = z.strictObject({
  // "default" names the [claude] table itself.
  name: AccountName.refine((name) => name !== 'default', { message: '"default" is [claude] itself' }),
  mode: ClaudeAccountMode,
  model: ModelId.optional(),
  enabled: z.boolean().optional(),
  headroom_percent: z.number().int().min(1).max(100).optional(),
  api_key: VaultKeyRef.optional(),
});
export type ClaudeAccountConfig = z.infer<typeof ClaudeAccountConfig>;

/** One account as running. */
export const ClaudeAccount = z.object({
  name: AccountName,
  endpoint: z.string(),
  mode: ClaudeAccountMode,
  model: z.string(),
  enabled: z.boolean(),
  headroomPercent: z.number().int(),
  status: z.enum(['active', 'pending', 'removed']),
  window: UsageWindow.nullable(),
  // Steps it runs now.
  running: z.number().int().min(0),
  pinnedBy: z.array(z.string()),
  apiKey: ApiKeySource.nullable(),
  loginInProgress: z.boolean(),
});
export type ClaudeAccount = z.infer<typeof ClaudeAccount>;

export const ClaudeAccounts = z.object({
  pool: z.object({ current: PoolMode, next: PoolMode }),
  accounts: z.array(ClaudeAccount),
  restartRequired: z.boolean(),
  canRestart: z.boolean(),
  effort: Effort.nullable(),
});
export type ClaudeAccounts = z.infer<typeof ClaudeAccounts>;

export const ClaudeAccountsUpdate = z.strictObject({
  pool: PoolMode.optional(),
  accounts: z.array(ClaudeAccountConfig).max(32).optional(),
  restart: z.boolean().optional(),
});
export type ClaudeAccountsUpdate = z.infer<typeof ClaudeAccountsUpdate>;
