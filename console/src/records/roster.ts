import { z } from 'zod';
import { ClaudeMode } from './claude';
import { Preset } from './presets';
import { Timestamp } from './primitives';
import { AgentRole } from './task-values';

export const WorkerTypeId = z
  .string()
  .regex(/^[a-z][a-z0-9-]{0,39}$/, { message: 'lowercase letters, digits and "-", starting with a letter' });
export type WorkerTypeId = z.infer<typeof WorkerTypeId>;

/** Where a worker type or playbook is defined. */
export const DefinitionSource = z.enum(['builtin', 'user', 'repo']);
export type DefinitionSource = z.infer<typeof DefinitionSource>;

/** What work a worker type takes: a kind of work, or one playbook. */
export const WorkerTakes = z.union([
  z.enum(['code', 'review', 'ci_fix', 'maintenance', 'docs', 'research']),
  z.string().regex(/^playbook:[a-z0-9][a-z0-9-]*$/, { message: 'playbook:<name>' }),
]);
export type WorkerTakes = z.infer<typeof WorkerTakes>;

/** A tool a worker type may use: a built-in tool, or a pack of them. */
export const ToolGrant = z.union([
  z.enum(['Read', 'Write', 'Edit', 'MultiEdit', 'Bash', 'Glob', 'Grep', 'LS', 'TodoWrite', 'Skill']),
  z.string().regex(/^pack:[a-z0-9][a-z0-9-]*$/, { message: 'pack:<name>' }),
]);
export type ToolGrant = z.infer<typeof ToolGrant>;

export const AvatarColour = z.enum(['red', 'orange', 'yellow', 'green', 'cyan', 'blue', 'purple', 'pink']);
export type AvatarColour = z.infer<typeof AvatarColour>;

/**
 * The model a role uses: "endpoint:model" split at the first colon, or
 * "claude" with an optional "@account" and an optional ":model".
 */
export const ModelRoute = z
  .string()
  .trim()
  .regex(/^(claude(@[a-z0-9][a-z0-9_-]{0,23})?(:\S+)?|[^:\s]+:\S+)$/, {
    message: 'must be "endpoint:model", "claude", "claude:<model>" or "claude@<account>"',
  });
export type ModelRoute = z.infer<typeof ModelRoute>;

export const ModelChoice = z.object({
  primary: ModelRoute,
  fallback: z.array(ModelRoute).max(8).default([]),
});
export type ModelChoice = z.infer<typeof ModelChoice>;

/** Any subset of the roles; keys that are not roles are refused. */
export const RoleModels = z.partialRecord(AgentRole, ModelChoice);
export type RoleModels = z.infer<typeof RoleModels>;

export const WorkerName = z
  .string()
  .trim()
  .min(1)
  .max(40)
  .regex(/^[^\s/][^/]*$/, { message: 'no "/" and no leading space' });
export type WorkerName = z.infer<typeof WorkerName>;

/** Path parameters of the roster routes: a named worker's id or name. */
export const WorkerParam = z.object({
  worker: z.string().trim().min(1).max(80),
});
export type WorkerParam = z.infer<typeof WorkerParam>;

export const WorkerType = z.object({
  id: WorkerTypeId,
  name: z.string().min(1).max(40),
  description: z.string().min(1).max(500),
  takes: z.array(WorkerTakes).min(1),
  role: AgentRole,
  models: RoleModels,
  tools: z.array(ToolGrant).nullable(),
  instructions: z.string().max(8000),
  // The glyph shown on its avatar.
  initial: z.string().min(1).max(2),
  color: AvatarColour.nullable(),
  source: DefinitionSource,
  file: z.string().nullable(),
  repo: z.string().nullable(),
});
export type WorkerType = z.infer<typeof WorkerType>;

export const Avatar = z.object({
  glyph: z.string().trim().min(1).max(4),
  color: AvatarColour.nullable().default(null),
});
export type Avatar = z.infer<typeof Avatar>;

export const NamedWorker = z.object({
  id: z.string(),
  name: WorkerName,
  type: WorkerTypeId,
  avatar: Avatar,
  models: RoleModels,
  projects: z.array(z.string().min(1)).max(100),
  instructions: z.string().max(4000),
  paused: z.boolean(),
  createdAt: Timestamp,
  updatedAt: Timestamp,
  // The tasks it runs now.
  running: z.array(z.string()),
  problem: z.string().nullable(),
});
export type NamedWorker = z.infer<typeof NamedWorker>;

/** A definition file that could not be read. */
export const FileProblem = z.object({
  file: z.string(),
  message: z.string(),
});
export type FileProblem = z.infer<typeof FileProblem>;

export const Roster = z.object({
  workers: z.array(NamedWorker),
  types: z.array(WorkerType),
  problems: z.array(FileProblem),
});
export type Roster = z.infer<typeof Roster>;

const workerProjects = z.array(z.string().trim().min(1)).max(100);
const workerInstructions = z.string().trim().max(4000);

export const NamedWorkerRequest = z.object({
  name: WorkerName,
  type: WorkerTypeId,
  avatar: Avatar.optional(),
  models: RoleModels.default({}),
  projects: workerProjects.default([]),
  instructions: workerInstructions.default(''),
  paused: z.boolean().default(false),
});
export type NamedWorkerRequest = z.infer<typeof NamedWorkerRequest>;

// Written out rather than derived with partial(): an update names only what
// changes, so nothing here may fill in a default.
export const NamedWorkerUpdate = z.object({
  name: WorkerName.optional(),
  type: WorkerTypeId.optional(),
  avatar: Avatar.optional(),
  models: RoleModels.optional(),
  projects: workerProjects.optional(),
  instructions: workerInstructions.optional(),
  paused: z.boolean().optional(),
});
export type NamedWorkerUpdate = z.infer<typeof NamedWorkerUpdate>;

export const NamedWorkerClone = z.object({
  name: WorkerName.optional(),
});
export type NamedWorkerClone = z.infer<typeof NamedWorkerClone>;

/** One role as it is routed now. */
export const RoleRoute = z.object({
  role: AgentRole,
  primary: z.string(),
  fallback: z.array(z.string()),
  effort: z.string().nullable(),
  current: z
    .object({
      ref: z.string(),
      executor: z.enum(['local', 'claude']),
    })
    .nullable(),
  why: z.string().nullish(),
});
export type RoleRoute = z.infer<typeof RoleRoute>;

export const Roles = z.object({
  preset: Preset,
  claudeMode: ClaudeMode,
  roles: z.array(RoleRoute),
});
export type Roles = z.infer<typeof Roles>;
