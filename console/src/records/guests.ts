import { z } from 'zod';
import { Timestamp, Url } from './primitives';
import { ApprovalAction } from './approvals';

// Sharing the owner's machine: guests who run tasks on it, approvers who may
// decide some approvals, their quotas, usage and queue, and the owner's busy switch.

/** Whom the caller acts for. */
export const ViewerRole = z.enum(['owner', 'guest', 'approver']);
export type ViewerRole = z.infer<typeof ViewerRole>;

export const GuestRole = z.enum(['guest', 'approver']);
export type GuestRole = z.infer<typeof GuestRole>;

export const GuestState = z.enum(['invited', 'active', 'paused', 'revoked']);
export type GuestState = z.infer<typeof GuestState>;

/** What a guest's Claude steps use. */
export const GuestClaudeMode = z.enum(['none', 'own_login', 'owner']);
export type GuestClaudeMode = z.infer<typeof GuestClaudeMode>;

export const GuestId = z.string().regex(/^g_[0-9a-f]{10}$/, 'a guest id');
export type GuestId = z.infer<typeof GuestId>;

export const GuestRepoName = z
  .string()
  .regex(/^[a-z0-9][a-z0-9_-]{0,39}$/, 'lowercase letters, digits, "_" and "-" (40 at most)');
export type GuestRepoName = z.infer<typeof GuestRepoName>;

export const GuestName = z.string().trim().min(1).max(64);
export type GuestName = z.infer<typeof GuestName>;

/** Daily limits the owner sets. */
export const GuestQuotas = z.object({
  gpuHoursPerDay: z.number().min(0).max(24),
  tasksPerDay: z.int().min(0).max(1000),
  concurrentTasks: z.int().min(1).max(32),
  maxTaskMinutes: z.int().min(1).max(1440),
  usdPerDay: z.number().min(0).max(10000),
  repoMaxMb: z.int().min(1).max(1_000_000).nullable(),
  diskMaxMb: z.int().min(1).max(10_000_000).nullable(),
});
export type GuestQuotas = z.infer<typeof GuestQuotas>;

/** Quotas to change; those left out keep their value. */
export const GuestQuotasPatch = GuestQuotas.partial();
export type GuestQuotasPatch = z.infer<typeof GuestQuotasPatch>;

/** The most that guests' work may do. */
export const PolicyCeiling = z.object({
  draftPrs: z.boolean(),
  merges: z.boolean(),
  deploys: z.boolean(),
  autonomous: z.boolean(),
});
export type PolicyCeiling = z.infer<typeof PolicyCeiling>;

/** What an approver may decide. */
export const ApproverScope = z.object({
  repos: z.array(z.string().trim().min(1)).min(1).max(100),
  actions: z.array(ApprovalAction).min(1).max(10),
  desks: z.array(z.string().trim().min(1)).max(50).optional(),
});
export type ApproverScope = z.infer<typeof ApproverScope>;

export const GuestUsage = z.object({
  day: z.string(),
  tasksStarted: z.int().min(0),
  gpuMs: z.number().min(0),
  spendUsd: z.number().min(0),
  running: z.int().min(0),
  queued: z.int().min(0),
  totalTasks: z.int().min(0),
});
export type GuestUsage = z.infer<typeof GuestUsage>;

/** The guest's place in the guest queue. */
export const GuestQueue = z.object({
  position: z.int().positive().nullable(),
  estimatedStartAt: Timestamp.nullable(),
  parkedUntil: Timestamp.nullable(),
  reason: z.string().nullable(),
});
export type GuestQueue = z.infer<typeof GuestQueue>;

export const GuestClaudeState = z.object({
  useOwnerSubscription: z.boolean(),
  ownLoginAt: Timestamp.nullable(),
  mode: GuestClaudeMode,
});
export type GuestClaudeState = z.infer<typeof GuestClaudeState>;

/**
 * Pausing checkpoints a guest's running tasks; revoking cuts off their devices
 * and cancels their tasks; wiping revokes and deletes their projects, secrets
 * and task content.
 */
export const Guest = z.object({
  id: GuestId,
  name: z.string(),
  role: GuestRole,
  state: GuestState,
  createdAt: Timestamp,
  acceptedAt: Timestamp.nullable(),
  termsVersion: z.int().nullable(),
  quotas: GuestQuotas,
  claude: GuestClaudeState,
  approverScope: ApproverScope.nullable(),
  devices: z.int().min(0),
  usage: GuestUsage,
  queue: GuestQueue,
  revokedAt: Timestamp.nullable(),
  wipedAt: Timestamp.nullable(),
});
export type Guest = z.infer<typeof Guest>;

/** A one-time link for the QR code. */
export const GuestInvite = z.object({
  guest: Guest,
  uri: z.string(),
  expiresAt: Timestamp,
  terms: z.string(),
  termsVersion: z.int(),
});
export type GuestInvite = z.infer<typeof GuestInvite>;

export const GuestRequest = z
  .object({
    name: GuestName,
    role: GuestRole.default('guest'),
    quotas: GuestQuotasPatch.optional(),
    approverScope: ApproverScope.optional(),
  })
  .refine((g) => g.role !== 'approver' || g.approverScope !== undefined, {
    message: 'an approver needs approverScope (repos and actions)',
    path: ['approverScope'],
  })
  .refine((g) => g.role !== 'guest' || g.approverScope === undefined, {
    message: 'approverScope is for approvers only',
    path: ['approverScope'],
  });
export type GuestRequest = z.infer<typeof GuestRequest>;

export const GuestQuotasUpdate = z.object({
  quotas: GuestQuotasPatch,
});
export type GuestQuotasUpdate = z.infer<typeof GuestQuotasUpdate>;

/** Switching the owner's subscription on needs the guest's name typed as `confirmName`. */
export const GuestClaudeSwitch = z.object({
  useOwnerSubscription: z.boolean(),
  confirmName: z.string().max(64).optional(),
});
export type GuestClaudeSwitch = z.infer<typeof GuestClaudeSwitch>;

export const GUEST_CLAUDE_WARNING =
  "Anthropic's terms limit personal Claude plans (Pro, Max) to the subscriber's own use. " +
  'Letting a guest use your Claude subscription may break those terms, and your account carries the risk: ' +
  'usage limits, suspension or termination fall on you, not on the guest. ' +
  'Their Claude use counts inside your headroom reserve and every guest Claude call is marked in the audit log. ' +
  "Type the guest's name to confirm.";

/** The owner's side of the two-level queue. */
export const Sharing = z.object({
  // While on, no guest work runs.
  busy: z.boolean(),
  busyUntil: Timestamp.nullable(),
  busyHours: z.boolean(),
  guestHours: z.array(z.string()),
  idleMinutes: z.number().min(0),
  ownerActiveAt: Timestamp.nullable(),
  guestWindowOpen: z.boolean(),
  reason: z.string(),
  policyCeiling: PolicyCeiling,
});
export type Sharing = z.infer<typeof Sharing>;

/** Switching busy on checkpoints running guest tasks. */
export const BusyRequest = z.object({
  busy: z.boolean(),
  minutes: z.int().min(1).max(1440).optional(),
});
export type BusyRequest = z.infer<typeof BusyRequest>;

/** A guest's own project. */
export const GuestRepo = z.object({
  name: GuestRepoName,
  url: z.string(),
  github: z.string().nullable(),
  token: z.boolean(),
  addedAt: Timestamp,
});
export type GuestRepo = z.infer<typeof GuestRepo>;

/** A project cloned over HTTPS from a host the owner allows. */
export const GuestRepoRequest = z.object({
  name: GuestRepoName,
  url: Url.max(500),
  token: z.string().min(1).max(1000).optional(),
});
export type GuestRepoRequest = z.infer<typeof GuestRepoRequest>;

/** A guest's own Claude login. */
export const GuestClaude = z.object({
  loggedIn: z.boolean(),
  ownLoginAt: Timestamp.nullable(),
  loginInProgress: z.boolean(),
  mode: GuestClaudeMode,
});
export type GuestClaude = z.infer<typeof GuestClaude>;

export const MeGuest = z.object({
  id: GuestId,
  name: z.string(),
  state: GuestState,
  quotas: GuestQuotas,
  usage: GuestUsage,
  queue: GuestQueue,
  claudeMode: GuestClaudeMode,
  claudeOwnLoginAt: Timestamp.nullable(),
  policyCeiling: PolicyCeiling,
  approverScope: ApproverScope.nullable(),
  acceptedAt: Timestamp.nullable(),
  termsVersion: z.int().nullable(),
});
export type MeGuest = z.infer<typeof MeGuest>;

/** Whom the caller acts for. */
export const Me = z.object({
  role: ViewerRole,
  guest: MeGuest.nullable(),
});
export type Me = z.infer<typeof Me>;

/** Shown to someone joining as a guest. */
export const GUEST_JOIN_TEXT = [
  "You are joining someone else's Pelkrow as a guest.",
  "Your tasks run on the owner's machine, in sandboxes the owner controls, after the owner's own work: they wait in a guest queue and run off-hours or when the owner's machine is idle, and the owner's work pauses them.",
  'The owner can view your tasks, their logs, your code changes, your usage and your queue.',
  'Quotas set by the owner limit how much you can use each day; the owner can pause, revoke or wipe your access at any time.',
  "Your projects, secrets and integrations are kept apart from the owner's, and connect with your own tokens.",
].join('\n\n');
