import { z } from 'zod';
import { CommitSha, Timestamp } from './primitives';
import { GitRef } from './builds';

// Deployments (and rollbacks) to a repository's named environments.

export const EnvironmentName = z
  .string()
  .regex(/^[a-z0-9][a-z0-9_-]{0,31}$/, 'lowercase letters, digits, "_" and "-"');
export type EnvironmentName = z.infer<typeof EnvironmentName>;

export const DeploymentState = z.enum([
  'awaiting_approval',
  'queued',
  'running',
  'checking',
  'succeeded',
  'failed',
  'cancelled',
]);
export type DeploymentState = z.infer<typeof DeploymentState>;

export const DeployMethod = z.enum(['command', 'github_workflow']);
export type DeployMethod = z.infer<typeof DeployMethod>;

export const DeploymentHealth = z.object({
  passed: z.boolean(),
  detail: z.string(),
});
export type DeploymentHealth = z.infer<typeof DeploymentHealth>;

export const Deployment = z.object({
  id: z.string(),
  taskId: z.string(),
  repo: z.string(),
  environment: EnvironmentName,
  kind: z.enum(['deploy', 'rollback']),
  method: DeployMethod,
  ref: z.string().nullable(),
  commit: CommitSha,
  previousCommit: CommitSha.nullable(),
  rollbackOf: z.string().nullable(),
  highRisk: z.boolean(),
  allowedBy: z.enum(['approval', 'rule']).nullable(),
  state: DeploymentState,
  health: DeploymentHealth.nullable().default(null),
  url: z.string().nullable(),
  logArtifactId: z.string().nullable(),
  requestedBy: z.string(),
  reason: z.string().nullable(),
  createdAt: Timestamp,
  updatedAt: Timestamp,
  finishedAt: Timestamp.nullable(),
});
export type Deployment = z.infer<typeof Deployment>;

/** Waits for approval (high risk for protected environments) unless a rule allows it. */
export const DeploymentRequest = z.strictObject({
  repo: z.string().trim().min(1),
  environment: EnvironmentName,
  ref: GitRef.optional(),
});
export type DeploymentRequest = z.infer<typeof DeploymentRequest>;

export const EnvironmentApproval = z.enum(['ask', 'auto', 'auto_pending', 'auto_rejected']);
export type EnvironmentApproval = z.infer<typeof EnvironmentApproval>;

export const Environment = z.object({
  repo: z.string(),
  name: EnvironmentName,
  method: DeployMethod,
  highRisk: z.boolean(),
  approval: EnvironmentApproval,
  health: z.boolean(),
  rollback: z.boolean(),
  // What runs there now.
  current: CommitSha.nullable(),
});
export type Environment = z.infer<typeof Environment>;
