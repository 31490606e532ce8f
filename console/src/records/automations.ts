import { z } from 'zod';
import { Timestamp } from './primitives';

// E-mail automations: a watched mailbox folder, a sender check, conditions,
// actions and limits, with the runs and dry runs they produce.

export const AUTOMATION_NAME_PATTERN = /^[A-Za-z0-9][\w.-]{0,63}$/;
export const AUTOMATION_NAME_MESSAGE = 'letters, digits, ".", "_" and "-" (up to 64)';

/** Names of automations, mailboxes and desks. */
export const AutomationName = z.string().regex(AUTOMATION_NAME_PATTERN, AUTOMATION_NAME_MESSAGE);
export type AutomationName = z.infer<typeof AutomationName>;

export const AutomationActionType = z.enum([
  'task',
  'playbook',
  'command',
  'reply',
  'forward',
  'notify',
  'mark',
  'move',
  'ticket',
]);
export type AutomationActionType = z.infer<typeof AutomationActionType>;

export const AutomationRunStatus = z.enum([
  'not_matched',
  'limited',
  'running',
  'queued',
  'waiting',
  'done',
  'failed',
  'interrupted',
]);
export type AutomationRunStatus = z.infer<typeof AutomationRunStatus>;

export const RunActionStatus = z.enum([
  'pending',
  'running',
  'done',
  'skipped',
  'failed',
  'waiting',
  'interrupted',
]);
export type RunActionStatus = z.infer<typeof RunActionStatus>;

/** The result of one sender-authentication check; null when it was not made. */
export const MailAuthResult = z
  .enum(['pass', 'fail', 'softfail', 'neutral', 'none', 'temperror', 'permerror', 'policy'])
  .nullable();
export type MailAuthResult = z.infer<typeof MailAuthResult>;

export const MailAuth = z.object({
  spf: MailAuthResult,
  dkim: MailAuthResult,
  dmarc: MailAuthResult,
  dmarcDomain: z.string().nullable(),
  trusted: z.boolean(),
});
export type MailAuth = z.infer<typeof MailAuth>;

export const EmailSummary = z.object({
  mailbox: z.string(),
  folder: z.string(),
  uid: z.int().min(0).nullable(),
  messageId: z.string().nullable(),
  from: z.string().nullable(),
  fromName: z.string().nullable(),
  to: z.array(z.string()),
  cc: z.array(z.string()),
  subject: z.string(),
  date: z.string().nullable(),
  size: z.int().min(0),
  attachments: z.array(
    z.object({
      name: z.string(),
      contentType: z.string(),
      size: z.int().min(0),
    }),
  ),
  auth: MailAuth,
  list: z.boolean(),
  autoReply: z.boolean(),
});
export type EmailSummary = z.infer<typeof EmailSummary>;

export const SenderGate = z.object({
  allowed: z.boolean(),
  detail: z.string(),
});
export type SenderGate = z.infer<typeof SenderGate>;

export const ConditionResult = z.object({
  condition: z.string(),
  passed: z.boolean(),
  detail: z.string().nullable(),
});
export type ConditionResult = z.infer<typeof ConditionResult>;

export const RunAction = z.object({
  index: z.int().min(0),
  type: AutomationActionType,
  status: RunActionStatus,
  detail: z.string().nullable(),
  taskId: z.string().nullable(),
  approvalId: z.string().nullable(),
});
export type RunAction = z.infer<typeof RunAction>;

export const AutomationRun = z.object({
  id: z.string(),
  automation: z.string(),
  trigger: z.literal('email'),
  status: AutomationRunStatus,
  reason: z.string().nullable(),
  email: EmailSummary,
  gate: SenderGate,
  conditions: z.array(ConditionResult),
  actions: z.array(RunAction),
  taskId: z.string().nullable(),
  tasksCreated: z.int().min(0),
  createdAt: Timestamp,
  updatedAt: Timestamp,
});
export type AutomationRun = z.infer<typeof AutomationRun>;

export const AutomationLimits = z.object({
  perHour: z.int().min(0),
  perSenderPerHour: z.int().min(0),
  tasksPerDay: z.int().min(0),
  maxEmailKb: z.int().positive(),
  maxAttachmentKb: z.int().positive(),
});
export type AutomationLimits = z.infer<typeof AutomationLimits>;

export const AutomationTrigger = z.object({
  type: z.literal('email'),
  mailbox: z.string(),
  folders: z.array(z.string()),
  senders: z.array(z.string()),
  anySender: z.boolean(),
  requireDmarc: z.boolean(),
});
export type AutomationTrigger = z.infer<typeof AutomationTrigger>;

export const AutomationAction = z.object({
  type: AutomationActionType,
  summary: z.string(),
  send: z.enum(['ask', 'auto']).nullable().default(null),
});
export type AutomationAction = z.infer<typeof AutomationAction>;

export const Automation = z.object({
  name: z.string(),
  description: z.string().nullable(),
  trigger: AutomationTrigger,
  conditions: z.array(z.string()),
  actions: z.array(AutomationAction),
  limits: AutomationLimits,
  paused: z.boolean(),
  pauseReason: z.string().nullable(),
  pausedBy: z.string().nullable().default(null),
  pausedAt: Timestamp.nullable(),
  lastRunAt: Timestamp.nullable(),
  recentRuns: z.array(AutomationRun),
});
export type Automation = z.infer<typeof Automation>;

/** 10 MiB of pasted mail, counted in characters. */
export const MAX_TEST_EMAIL_CHARS = 10_485_760;
export const MAX_TEST_RECENT = 20;

/** A dry run over a pasted e-mail or over the folder's most recent ones; never both. */
export const AutomationTestRequest = z.union([
  z.strictObject({ raw: z.string().min(1).max(MAX_TEST_EMAIL_CHARS) }),
  z.strictObject({ recent: z.int().min(1).max(MAX_TEST_RECENT) }),
]);
export type AutomationTestRequest = z.infer<typeof AutomationTestRequest>;

export const AutomationTestAction = z.object({
  type: AutomationActionType,
  summary: z.string(),
  preview: z.string(),
  skip: z.string().nullable(),
});
export type AutomationTestAction = z.infer<typeof AutomationTestAction>;

export const AutomationTestResult = z.object({
  email: EmailSummary,
  gate: SenderGate,
  conditions: z.array(ConditionResult),
  matched: z.boolean(),
  limit: z.string().nullable(),
  actions: z.array(AutomationTestAction),
});
export type AutomationTestResult = z.infer<typeof AutomationTestResult>;
