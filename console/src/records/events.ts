import { z } from 'zod';
import { Approval } from './approvals';
import { AutomationRun } from './automations';
import { Build } from './builds';
import { Deployment } from './deploys';
import { EndpointHealth, Qualification } from './endpoints';
import { Preset } from './presets';
import { Timestamp } from './primitives';
import { Roster } from './roster';
import { AgentMessage, Artifact, FollowUp, Step, Task } from './tasks';
import { PauseHow, TaskStateName } from './task-values';
import { EgressEntry, UsageWindow } from './usage';
import { StopAllState, Workers } from './workers';

// Every event shares one envelope; `seq` rises across the whole stream and is
// the point a client resumes after.
function event<Type extends string, Data extends z.ZodRawShape>(type: Type, data: Data) {
  return z.object({
    seq: z.number().int().positive(),
    at: Timestamp,
    type: z.literal(type),
    data: z.object(data),
  });
}

const by = z.string().nullable().default(null);

export const GuestChange = z.enum([
  'invited',
  'joined',
  'updated',
  'paused',
  'resumed',
  'revoked',
  'wiped',
  'claude_on',
  'claude_off',
]);
export type GuestChange = z.infer<typeof GuestChange>;

export const TicketChange = z.enum([
  'created',
  'message',
  'note',
  'updated',
  'reply_drafted',
  'reply_sent',
  'reply_rejected',
  'escalated',
  'erased',
]);
export type TicketChange = z.infer<typeof TicketChange>;

export const ExtensionChange = z.enum(['pending', 'installed', 'updated', 'rejected', 'removed', 'enabled', 'disabled']);
export type ExtensionChange = z.infer<typeof ExtensionChange>;

export const StreamEvent = z.discriminatedUnion('type', [
  event('task.created', { task: Task }),
  event('task.state_changed', {
    taskId: z.string(),
    from: TaskStateName,
    to: TaskStateName,
    reason: z.string().nullable(),
  }),
  event('killswitch.changed', { state: StopAllState }),
  event('workers.changed', { state: Workers, by }),
  event('roster.changed', { roster: Roster, by }),
  event('preset.changed', { preset: Preset, by }),
  event('task.updated', { task: Task }),
  event('task.paused', { taskId: z.string(), by: z.string(), from: TaskStateName, how: PauseHow.default('pause') }),
  event('task.resumed', { taskId: z.string(), by: z.string(), to: TaskStateName }),
  // The follow-up queue as it now stands.
  event('task.follow_ups', { taskId: z.string(), followUps: z.array(FollowUp) }),
  event('step.started', { step: Step }),
  event('step.progress', { taskId: z.string(), stepId: z.string(), message: AgentMessage }),
  event('step.finished', { step: Step }),
  event('artifact.added', { artifact: Artifact }),
  event('approval.requested', { approval: Approval }),
  event('approval.decided', { approval: Approval }),
  event('window.changed', { window: UsageWindow }),
  event('egress.decision', { record: EgressEntry }),
  // `endpoint` is the endpoint's name.
  event('endpoint.health', { endpoint: z.string(), health: EndpointHealth }),
  event('endpoint.qualified', { qualification: Qualification }),
  event('budget.threshold', {
    scope: z.enum(['task', 'day']),
    taskId: z.string().nullable(),
    spentUsd: z.number().min(0),
    limitUsd: z.number().min(0),
  }),
  event('guest.changed', { guestId: z.string(), change: GuestChange }),
  event('guest.claude_call', {
    guestId: z.string(),
    taskId: z.string(),
    endpoint: z.string(),
    account: z.enum(['owner', 'guest']),
  }),
  event('automation.run', { run: AutomationRun }),
  event('automation.changed', {
    automation: z.string(),
    change: z.enum(['paused', 'resumed']),
    reason: z.string().nullable(),
    by: z.string(),
  }),
  event('automation.notice', {
    automation: z.string(),
    runId: z.string().nullable(),
    title: z.string(),
    message: z.string(),
  }),
  event('ticket.changed', {
    ticketId: z.string(),
    number: z.number().int().positive(),
    desk: z.string(),
    assignee: z.string().nullable(),
    status: z.string(),
    change: TicketChange,
    by: z.string(),
  }),
  event('extension.changed', {
    extensionId: z.string(),
    version: z.string(),
    change: ExtensionChange,
    pendingId: z.string().nullable(),
    by: z.string(),
  }),
  event('build.changed', { build: Build }),
  event('deploy.changed', { deployment: Deployment }),
]);
export type StreamEvent = z.infer<typeof StreamEvent>;
export type StreamEventType = StreamEvent['type'];
export type StreamEventOf<Type extends StreamEventType> = Extract<StreamEvent, { type: Type }>;

/** The 30 event types, in the order of the union. */
export const STREAM_EVENT_TYPES: readonly StreamEventType[] = StreamEvent.options.map(
  (option) => option.shape.type.value,
);

export { eventTaskId } from './event-task';
