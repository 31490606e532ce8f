import { z } from 'zod';
import { Approval } from './approvals';
import { QualificationReport } from './endpoints';
import { PlaybookName } from './playbooks';
import { Preset } from './presets';
import { CommitSha, Sha256, Timestamp, Url, whenFieldsPassed } from './primitives';
import {
  AgentRole,
  SteerWhen,
  TaskChecks,
  TaskLabels,
  TaskMode,
  TaskPriority,
  TaskSource,
  TaskStateName,
} from './task-values';

export * from './task-values';

/** The tracker ticket a task came from. */
export const TicketLink = z.object({
  ref: z.string().min(1),
  url: Url,
});
export type TicketLink = z.infer<typeof TicketLink>;

export const PullRequestRef = z.object({
  repo: z.string().min(1),
  number: z.number().int().positive(),
  url: Url,
  headSha: CommitSha,
});
export type PullRequestRef = z.infer<typeof PullRequestRef>;

/** The branch a task works into. */
export const BaseRef = z.object({
  ref: z.string().min(1),
  sha: CommitSha,
  // refs/pull/N/... or refs/merge-requests/N/... for a pull request.
  fetchRef: z.string().min(1),
});
export type BaseRef = z.infer<typeof BaseRef>;

export const PlaybookInputs = z.record(z.string(), z.string().max(4000));
export type PlaybookInputs = z.infer<typeof PlaybookInputs>;

/** The playbook a task runs. */
export const PlaybookRun = z.object({
  name: z.string(),
  inputs: PlaybookInputs.default({}),
  area: z.string().nullable().default(null),
  preset: Preset.nullable().default(null),
});
export type PlaybookRun = z.infer<typeof PlaybookRun>;

export const Task = z.object({
  id: z.string(),
  title: z.string(),
  prompt: z.string(),
  repo: z.string(),
  source: TaskSource,
  state: TaskStateName,
  stateReason: z.string().nullable(),
  priority: TaskPriority,
  checks: TaskChecks,
  branch: z.string(),
  ticket: TicketLink.nullable().default(null),
  // The task's own pull request.
  pullRequest: PullRequestRef.nullable().default(null),
  mode: TaskMode.default('auto_edit'),
  // The pull request this task reviews.
  reviewOf: PullRequestRef.nullable().default(null),
  base: BaseRef.nullable().default(null),
  playbook: PlaybookRun.nullish(),
  labels: TaskLabels.optional(),
  // The guest who owns the task.
  guestId: z.string().nullish(),
  pausedAt: Timestamp.nullish(),
  workerId: z.string().nullish(),
  createdAt: Timestamp,
  updatedAt: Timestamp,
});
export type Task = z.infer<typeof Task>;

export const StepKind = z.enum(['triage', 'agent', 'gates', 'review', 'export', 'command']);
export type StepKind = z.infer<typeof StepKind>;

export const StepState = z.enum(['running', 'succeeded', 'failed', 'interrupted']);
export type StepState = z.infer<typeof StepState>;

/** One unit of work inside a task. */
export const Step = z.object({
  id: z.string(),
  taskId: z.string(),
  kind: StepKind,
  role: AgentRole.nullable(),
  model: z.string().nullable(),
  state: StepState,
  inputTokens: z.number().int().min(0),
  outputTokens: z.number().int().min(0),
  costUsd: z.number().min(0),
  sessionId: z.string().nullable(),
  startedAt: Timestamp,
  endedAt: Timestamp.nullable(),
  error: z.string().nullable(),
});
export type Step = z.infer<typeof Step>;

export const ArtifactKind = z.enum([
  'brief',
  'triage',
  'plan',
  'diff',
  'gates',
  'screenshot',
  'video',
  'walkthrough',
  'review',
  'log',
  'bundle',
  'checkpoint',
  'attachment',
  'email',
  'browser',
  'binary',
]);
export type ArtifactKind = z.infer<typeof ArtifactKind>;

/** A file a task produced; its bytes come from the artifact content route. */
export const Artifact = z.object({
  id: z.string(),
  taskId: z.string(),
  stepId: z.string().nullable(),
  kind: ArtifactKind,
  name: z.string(),
  mediaType: z.string(),
  sha256: Sha256,
  size: z.number().int().min(0),
  createdAt: Timestamp,
});
export type Artifact = z.infer<typeof Artifact>;

/** One check command. */
export const GateResult = z.object({
  name: z.string(),
  command: z.string(),
  exitCode: z.number().int(),
  passed: z.boolean(),
  timedOut: z.boolean(),
  durationMs: z.number().int().min(0),
  output: z.string(),
  summary: z.string().optional(),
});
export type GateResult = z.infer<typeof GateResult>;

export const GatesReport = z.object({
  passed: z.boolean(),
  results: z.array(GateResult),
});
export type GatesReport = z.infer<typeof GatesReport>;

export const ReviewComment = z.object({
  file: z.string().optional(),
  line: z.number().int().positive().optional(),
  comment: z.string().min(1),
});
export type ReviewComment = z.infer<typeof ReviewComment>;

const reviewVerdictShape = {
  verdict: z.enum(['approve', 'request_changes']),
  summary: z.string(),
  comments: z.array(ReviewComment).default([]),
};

export const ReviewVerdict = z.object(reviewVerdictShape);
export type ReviewVerdict = z.infer<typeof ReviewVerdict>;

function readJsonRecord<T>(schema: z.ZodType<T>, text: string): T | undefined {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  const result = schema.safeParse(value);
  return result.success ? result.data : undefined;
}

/** The content of a `gates` artifact, or nothing when it is not such a record. */
export function readGatesReport(text: string): GatesReport | undefined {
  return readJsonRecord(GatesReport, text);
}

/** The content of a `review` artifact, or nothing when it is not such a record. */
export function readReviewVerdict(text: string): ReviewVerdict | undefined {
  return readJsonRecord(ReviewVerdict, text);
}

export const TokenUsage = z.object({
  inputTokens: z.number().int().min(0),
  outputTokens: z.number().int().min(0),
});
export type TokenUsage = z.infer<typeof TokenUsage>;

export const TaskList = z.object({ tasks: z.array(Task) });
export type TaskList = z.infer<typeof TaskList>;

export const TaskDetail = z.object({
  task: Task,
  steps: z.array(Step),
  artifacts: z.array(Artifact),
  approvals: z.array(Approval),
});
export type TaskDetail = z.infer<typeof TaskDetail>;

// ---- Creating a task ----------------------------------------------------

export const ATTACHMENT_MAX_BYTES = 1_048_576;
/** Base64 length of the largest attachment. */
export const ATTACHMENT_MAX_BASE64_LENGTH = 1_398_104;
export const MAX_ATTACHMENTS = 4;

/**
 * Bytes that a base64 text decodes to: length * 3 / 4 rounded down, less the
 * padding characters at its end.
 */
export function base64DecodedLength(text: string): number {
  const whole = Math.floor((text.length * 3) / 4);
  if (text.endsWith('==')) return whole - 2;
  if (text.endsWith('=')) return whole - 1;
  return whole;
}

export const AttachmentMediaType = z.enum([
  'image/png',
  'image/jpeg',
  'image/webp',
  'image/gif',
  'application/pdf',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
  'application/vnd.oasis.opendocument.text',
  'application/vnd.oasis.opendocument.spreadsheet',
  'application/vnd.oasis.opendocument.presentation',
  'application/epub+zip',
  'application/rtf',
  'application/zip',
  'application/gzip',
  'application/x-tar',
  'message/rfc822',
  'text/plain',
  'text/markdown',
  'text/csv',
  'text/tab-separated-values',
  'text/html',
  'application/json',
  'application/xml',
  'application/yaml',
  'image/svg+xml',
  'image/tiff',
]);
export type AttachmentMediaType = z.infer<typeof AttachmentMediaType>;

export const Attachment = z
  .strictObject({
    name: z
      .string()
      .trim()
      .min(1)
      .max(100)
      .regex(/^[^/\\\0]+$/, { message: 'a file name, no path' }),
    mediaType: AttachmentMediaType,
    data: z
      .string()
      .min(4)
      .max(ATTACHMENT_MAX_BASE64_LENGTH)
      .regex(/^[A-Za-z0-9+/]*={0,2}$/, { message: 'base64' }),
  })
  .refine((attachment) => base64DecodedLength(attachment.data) <= ATTACHMENT_MAX_BYTES, {
    message: 'An attachment may be at most 1024 KiB',
    path: ['data'],
    when: whenFieldsPassed('data'),
  });
export type Attachment = z.infer<typeof Attachment>;

/** A task from a prompt, or from a playbook and its inputs. */
export const CreateTaskRequest = z
  .object({
    prompt: z.string().trim().max(20000).default(''),
    repo: z.string().trim().min(1),
    title: z.string().trim().min(1).max(200).optional(),
    priority: TaskPriority.default(2),
    checks: TaskChecks.default([]),
    ticket: TicketLink.optional(),
    mode: TaskMode.default('auto_edit'),
    labels: TaskLabels.default([]),
    playbook: PlaybookName.optional(),
    inputs: PlaybookInputs.optional(),
    attachments: z.array(Attachment).max(MAX_ATTACHMENTS).optional(),
  })
  .refine((request) => request.playbook !== undefined || request.prompt !== '', {
    message: 'A prompt or a playbook is required',
    path: ['prompt'],
    when: whenFieldsPassed('prompt', 'playbook'),
  });
export type CreateTaskRequest = z.infer<typeof CreateTaskRequest>;
export type CreateTaskInput = z.input<typeof CreateTaskRequest>;

// ---- Steering and follow-ups ---------------------------------------------

/** A message to a working agent: `now` after its current tool call, `after` once it would finish. */
export const SteerRequest = z.object({
  message: z.string().trim().min(1).max(8000),
  when: SteerWhen.default('now'),
});
export type SteerRequest = z.infer<typeof SteerRequest>;

export const SteerDelivery = z.enum(['now', 'next_step', 'queued', 'new_round']);
export type SteerDelivery = z.infer<typeof SteerDelivery>;

export const SteerResult = z.object({
  delivery: SteerDelivery,
  followUpId: z.string().optional(),
});
export type SteerResult = z.infer<typeof SteerResult>;

/** A queued message not yet delivered. */
export const FollowUp = z.object({
  id: z.string(),
  text: z.string(),
  by: z.string(),
  at: Timestamp,
});
export type FollowUp = z.infer<typeof FollowUp>;

// ---- What a running agent reports ---------------------------------------

export const FinishStatus = z.enum(['completed', 'max_turns', 'error', 'paused']);
export type FinishStatus = z.infer<typeof FinishStatus>;

export const RateLimitStatus = z.enum(['allowed', 'allowed_warning', 'rejected']);
export type RateLimitStatus = z.infer<typeof RateLimitStatus>;

export const AgentMessage = z.discriminatedUnion('type', [
  z.object({ type: z.literal('started'), model: z.string(), maxTurns: z.number().int() }),
  z.object({ type: z.literal('assistant'), turn: z.number().int(), text: z.string() }),
  z.object({
    type: z.literal('tool_call'),
    turn: z.number().int(),
    id: z.string(),
    name: z.string(),
    // The call's arguments as text.
    args: z.string(),
  }),
  z.object({
    type: z.literal('tool_result'),
    turn: z.number().int(),
    // Matches the id of the tool_call it answers.
    id: z.string(),
    name: z.string(),
    ok: z.boolean(),
    preview: z.string(),
  }),
  z.object({
    type: z.literal('usage'),
    turn: z.number().int(),
    inputTokens: z.number().int().min(0),
    outputTokens: z.number().int().min(0),
  }),
  z.object({
    type: z.literal('rate_limit'),
    status: RateLimitStatus,
    resetAt: Timestamp.nullable(),
    window: z.string().nullable(),
    utilization: z.number().min(0).nullable(),
  }),
  z.object({ type: z.literal('steer'), text: z.string(), followUpId: z.string().optional() }),
  z.object({ type: z.literal('question'), text: z.string() }),
  z.object({
    type: z.literal('compacted'),
    beforeTokens: z.number().int().min(0),
    afterTokens: z.number().int().min(0).optional(),
    probe: z.enum(['passed', 'failed']).optional(),
  }),
  z.object({ type: z.literal('qualification'), report: QualificationReport }),
  z.object({ type: z.literal('review'), ...reviewVerdictShape }),
  z.object({
    type: z.literal('finished'),
    status: FinishStatus,
    summary: z.string(),
    turns: z.number().int(),
    usage: TokenUsage,
    costUsd: z.number().min(0).optional(),
    error: z.string().optional(),
  }),
]);
export type AgentMessage = z.infer<typeof AgentMessage>;
