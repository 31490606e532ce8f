import type { Task, TaskStateName } from '../records';
import { timeOf } from './time';

export type TaskTone = 'neutral' | 'info' | 'warning' | 'success' | 'danger';
export type TaskGroup = 'active' | 'needs_you' | 'done';

export interface TaskStateInfo {
  label: string;
  tone: TaskTone;
  group: TaskGroup;
}

const TASK_STATE_INFO: Readonly<Record<TaskStateName, TaskStateInfo>> = {
  inbox: { label: 'queued', tone: 'neutral', group: 'active' },
  triaged: { label: 'triaged', tone: 'neutral', group: 'active' },
  planned: { label: 'planned', tone: 'neutral', group: 'active' },
  plan_approval: { label: 'plan approval', tone: 'warning', group: 'needs_you' },
  in_progress: { label: 'working', tone: 'info', group: 'active' },
  checks: { label: 'checks', tone: 'info', group: 'active' },
  local_review: { label: 'local review', tone: 'info', group: 'active' },
  claude_review: { label: 'Claude review', tone: 'info', group: 'active' },
  awaiting_approval: { label: 'awaiting approval', tone: 'warning', group: 'needs_you' },
  shipping: { label: 'shipping', tone: 'info', group: 'active' },
  done: { label: 'done', tone: 'success', group: 'done' },
  waiting_for_window: { label: 'waiting for Claude', tone: 'neutral', group: 'active' },
  blocked_on_user: { label: 'blocked on you', tone: 'warning', group: 'needs_you' },
  failed: { label: 'failed', tone: 'danger', group: 'needs_you' },
  cancelled: { label: 'cancelled', tone: 'neutral', group: 'done' },
};

export function taskStateInfo(state: TaskStateName): TaskStateInfo {
  return TASK_STATE_INFO[state];
}

/** States in which an agent is working on the task. */
export const activeStates: readonly TaskStateName[] = [
  'triaged',
  'planned',
  'in_progress',
  'checks',
  'local_review',
  'claude_review',
  'shipping',
];

/** States in which the task waits for its turn. */
export const waitingStates: readonly TaskStateName[] = ['inbox', 'waiting_for_window'];

export function isActive(task: Pick<Task, 'state'>): boolean {
  return activeStates.includes(task.state);
}

export function isWaiting(task: Pick<Task, 'state'>): boolean {
  return waitingStates.includes(task.state);
}

/** A failure older than this no longer asks for the user's attention. */
export const STALE_FAILURE_MS = 86_400_000;

export function taskGroup(task: Pick<Task, 'state' | 'updatedAt'>, now: number = Date.now()): TaskGroup {
  if (task.state === 'failed' && now - timeOf(task.updatedAt) > STALE_FAILURE_MS) return 'done';
  return TASK_STATE_INFO[task.state].group;
}
