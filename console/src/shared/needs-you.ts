import type { Approval, Task } from '../records';
import { isBudgetPaused } from '../frame/task-status';

export interface NeedsYouSummary {
  pending: Approval[];
  budgetPaused: Task[];
  attention: Task[];
  count: number;
}

/** Everything waiting for the user: pending approvals, tasks paused at their budget, and stuck tasks. */
export function needsYouSummary(tasks: readonly Task[], approvals: readonly Approval[]): NeedsYouSummary {
  const unpaused = (task: Task) => task.pausedAt === null || task.pausedAt === undefined;
  const pending = approvals.filter((approval) => approval.status === 'pending');
  const budgetPaused = tasks.filter((task) => isBudgetPaused(task) && unpaused(task));
  const attention = tasks.filter(
    (task) => (task.state === 'failed' || task.state === 'blocked_on_user') && !isBudgetPaused(task) && unpaused(task),
  );
  return { pending, budgetPaused, attention, count: pending.length + budgetPaused.length + attention.length };
}
