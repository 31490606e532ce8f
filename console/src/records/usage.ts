import { z } from 'zod';
import { DateText, Timestamp } from './primitives';

/** The state of a Claude usage window of one endpoint. */
export const UsageWindow = z.object({
  endpoint: z.string(),
  state: z.enum(['open', 'limited']),
  resetAt: Timestamp.nullable(),
  probeAt: Timestamp.nullable(),
  probeFailures: z.number().int().min(0),
  limitedSince: Timestamp.nullable(),
  reason: z.enum(['limit', 'headroom']).nullable(),
  // The name of the provider's window.
  usageWindow: z.string().nullable(),
  utilization: z.number().min(0).nullable(),
  usageResetAt: Timestamp.nullable(),
  // The part of the window's use that came from this system.
  pelkrowShare: z.number().min(0),
  updatedAt: Timestamp,
});
export type UsageWindow = z.infer<typeof UsageWindow>;

export const UsageWindows = z.object({
  windows: z.array(UsageWindow),
  parkedTasks: z.number().int().min(0),
});
export type UsageWindows = z.infer<typeof UsageWindows>;

export const ModelUsage = z.object({
  model: z.string(),
  kind: z.enum(['local', 'claude']),
  steps: z.number().int().min(0),
  inputTokens: z.number().int().min(0),
  outputTokens: z.number().int().min(0),
  costUsd: z.number().min(0),
  wallMs: z.number().int().min(0),
});
export type ModelUsage = z.infer<typeof ModelUsage>;

/** Claude calls that local models saved. */
export const ClaudeAvoided = z.object({
  steps: z.number().int().min(0),
  inputTokens: z.number().int().min(0),
  outputTokens: z.number().int().min(0),
  estimatedUsd: z.number().min(0),
});
export type ClaudeAvoided = z.infer<typeof ClaudeAvoided>;

const usageSummaryShape = {
  models: z.array(ModelUsage),
  totals: z.object({
    inputTokens: z.number().int().min(0),
    outputTokens: z.number().int().min(0),
    costUsd: z.number().min(0),
    wallMs: z.number().int().min(0),
  }),
  claudeAvoided: ClaudeAvoided,
};

export const UsageSummary = z.object(usageSummaryShape);
export type UsageSummary = z.infer<typeof UsageSummary>;

export const TaskBudget = z.object({
  limitUsd: z.number().min(0).nullable(),
  extraUsd: z.number().min(0),
  spentUsd: z.number().min(0),
});
export type TaskBudget = z.infer<typeof TaskBudget>;

export const TaskLedger = z.object({
  ...usageSummaryShape,
  taskId: z.string(),
  budget: TaskBudget,
});
export type TaskLedger = z.infer<typeof TaskLedger>;

export const UsageDay = z.object({ ...usageSummaryShape, date: DateText });
export type UsageDay = z.infer<typeof UsageDay>;

export const Usage = z.object({
  since: Timestamp,
  days: z.array(UsageDay),
  total: UsageSummary,
  today: z.object({
    spentUsd: z.number().min(0),
    limitUsd: z.number().min(0).nullable(),
  }),
});
export type Usage = z.infer<typeof Usage>;

/** Query of getUsage; the number of days arrives as text. */
export const UsageQuery = z.object({
  days: z.coerce.number().int().min(1).max(365).default(7),
});
export type UsageQuery = z.infer<typeof UsageQuery>;

// ---- Egress proxy decisions ----------------------------------------------

export const EgressRecord = z.object({
  seq: z.number().int().positive(),
  at: Timestamp,
  taskId: z.string().nullable(),
  method: z.string(),
  host: z.string(),
  port: z.number().int(),
  allowed: z.boolean(),
  reason: z.string(),
});
export type EgressRecord = z.infer<typeof EgressRecord>;

/** What the page sees of an egress decision: no `seq`, an `id` instead. */
export const EgressEntry = EgressRecord.omit({ seq: true }).extend({
  id: z.number().int().positive(),
});
export type EgressEntry = z.infer<typeof EgressEntry>;

/** A page of the egress log, for the Supervisor's side. */
export const EgressLog = z.object({
  entries: z.array(EgressRecord),
  oldestSeq: z.number().int().min(0).optional(),
});
export type EgressLog = z.infer<typeof EgressLog>;
