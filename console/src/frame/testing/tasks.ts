import type { Task } from '../../records';

export const NOW = Date.parse('2026-03-01T12:00:00Z');

/** A task with sensible defaults, `minutesAgo` setting both its times. */
export function makeTask(id: string, extra: Partial<Task> & { minutesAgo?: number } = {}): Task {
  const { minutesAgo = 5, ...rest } = extra;
  const at = new Date(NOW - minutesAgo * 60_000).toISOString();
  return {
    id,
    title: `Task ${id}`,
    prompt: 'do it',
    repo: 'web',
    source: 'manual',
    state: 'in_progress',
    stateReason: null,
    priority: 1,
    checks: [],
    branch: `pk/${id}`,
    ticket: null,
    pullRequest: null,
    mode: 'auto_edit',
    reviewOf: null,
    base: null,
    pausedAt: null,
    createdAt: at,
    updatedAt: at,
    ...rest,
  } as Task;
}
