// The task status people see, and small sums over a task's steps.
import type { Step, Task } from '../records';
import { isActive, isWaiting } from '../store';
import type { Tone } from '../look';
import type { Outside } from '../shared/outside-text';

export type TaskStatus = 'running' | 'needs_you' | 'paused' | 'queued' | 'done' | 'failed' | 'stopped';

export const taskStatusTones: Readonly<Record<TaskStatus, { tone: Tone; label: string }>> = {
  running: { tone: 'info', label: 'running' },
  needs_you: { tone: 'warning', label: 'needs you' },
  paused: { tone: 'neutral', label: 'paused' },
  queued: { tone: 'neutral', label: 'queued' },
  done: { tone: 'success', label: 'done' },
  failed: { tone: 'danger', label: 'failed' },
  stopped: { tone: 'neutral', label: 'stopped' },
};

export function taskStatus(task: Pick<Task, 'state' | 'pausedAt'>): TaskStatus {
  if (task.pausedAt !== null && task.pausedAt !== undefined) return 'paused';
  if (task.state === 'failed') return 'failed';
  if (task.state === 'done') return 'done';
  if (task.state === 'cancelled') return 'stopped';
  if (isActive(task)) return 'running';
  if (isWaiting(task)) return 'queued';
  return 'needs_you';
}

export function isBudgetPaused(task: Pick<Task, 'state' | 'stateReason'>): boolean {
  return task.state === 'blocked_on_user' && (task.stateReason ?? '').startsWith('Budget reached');
}

export function sessionCost(steps: readonly Pick<Step, 'costUsd'>[]): number {
  return steps.reduce((sum, step) => sum + step.costUsd, 0);
}

export function currentModel(steps: readonly Pick<Step, 'kind' | 'model'>[]): Outside | null {
  for (let i = steps.length - 1; i >= 0; i--) {
    const step = steps[i];
    if (step.kind === 'agent' && step.model !== null && step.model !== '') return step.model;
  }
  return null;
}
