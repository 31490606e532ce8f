import { z } from 'zod';
import { CommitSha, Sha256, Timestamp } from './primitives';

// Builds on the build farm: one commit built for one or more targets, each
// leaving verified output files.

export const GitRef = z
  .string()
  .trim()
  .min(1)
  .max(200)
  .regex(/^[\w@][\w./@^~-]*$/, 'a branch, tag or commit');
export type GitRef = z.infer<typeof GitRef>;

export const BuildTargetName = z
  .string()
  .regex(/^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$/, 'letters, digits, ".", "_" and "-"');
export type BuildTargetName = z.infer<typeof BuildTargetName>;

export const BuildState = z.enum(['awaiting_approval', 'queued', 'running', 'succeeded', 'failed', 'cancelled']);
export type BuildState = z.infer<typeof BuildState>;

export const BuildTargetState = z.enum(['pending', 'queued', 'running', 'succeeded', 'failed']);
export type BuildTargetState = z.infer<typeof BuildTargetState>;

/** A verified output file. */
export const BuildFile = z.object({
  name: z.string(),
  size: z.int().min(0),
  sha256: Sha256,
  artifactId: z.string(),
});
export type BuildFile = z.infer<typeof BuildFile>;

export const BuildTarget = z.object({
  target: BuildTargetName,
  job: z.string().nullable(),
  state: BuildTargetState,
  host: z.string().nullable(),
  files: z.array(BuildFile),
  logArtifactId: z.string().nullable(),
  error: z.string().nullable(),
});
export type BuildTarget = z.infer<typeof BuildTarget>;

/** Why the commit may be built. */
export const BuildTrust = z.object({
  setting: z.enum(['approved', 'any']),
  basis: z.enum(['branch', 'delivered', 'approval', 'setting']).nullable(),
  detail: z.string(),
});
export type BuildTrust = z.infer<typeof BuildTrust>;

export const Build = z.object({
  id: z.string(),
  taskId: z.string(),
  repo: z.string(),
  ref: z.string().nullable(),
  commit: CommitSha,
  fromTask: z.string().nullable(),
  executor: z.string(),
  state: BuildState,
  trust: BuildTrust,
  targets: z.array(BuildTarget),
  requestedBy: z.string(),
  reason: z.string().nullable(),
  createdAt: Timestamp,
  updatedAt: Timestamp,
  finishedAt: Timestamp.nullable(),
});
export type Build = z.infer<typeof Build>;

/**
 * A commit nobody approved waits for a farm_build approval unless the
 * repository trusts any commit. Builds a ref, a task's work, or the default branch.
 */
export const BuildRequest = z
  .strictObject({
    repo: z.string().trim().min(1),
    ref: GitRef.optional(),
    task: z.string().trim().min(1).optional(),
    targets: z.array(BuildTargetName).max(20).optional(),
  })
  .refine((b) => b.ref === undefined || b.task === undefined, {
    message: 'give a ref or a task, not both',
  });
export type BuildRequest = z.infer<typeof BuildRequest>;
