import { z } from 'zod';

// Task enumerations live apart from the task records so that playbook and
// roster records can use them without an import cycle.

export const TaskStateName = z.enum([
  'inbox',
  'triaged',
  'planned',
  'plan_approval',
  'in_progress',
  'checks',
  'local_review',
  'claude_review',
  'awaiting_approval',
  'shipping',
  'done',
  'waiting_for_window',
  'blocked_on_user',
  'failed',
  'cancelled',
]);
export type TaskStateName = z.infer<typeof TaskStateName>;

const TERMINAL_TASK_STATES: ReadonlySet<TaskStateName> = new Set<TaskStateName>(['done', 'failed', 'cancelled']);

export function isTerminalTaskState(state: TaskStateName): boolean {
  return TERMINAL_TASK_STATES.has(state);
}

export const TaskMode = z.enum(['ask', 'plan', 'auto_edit', 'autonomous']);
export type TaskMode = z.infer<typeof TaskMode>;

export const TaskSource = z.enum(['manual', 'ticket', 'schedule', 'pr', 'automation', 'build', 'deploy', 'helpdesk']);
export type TaskSource = z.infer<typeof TaskSource>;

/** 0..4, shown as P0 to P4. */
export const TaskPriority = z.number().int().min(0).max(4);
export type TaskPriority = z.infer<typeof TaskPriority>;

export const TaskChecks = z.array(z.string().trim().min(1).max(2000)).max(10);
export type TaskChecks = z.infer<typeof TaskChecks>;

export const TaskLabels = z.array(z.string().trim().min(1).max(100)).max(50);
export type TaskLabels = z.infer<typeof TaskLabels>;

export const PauseHow = z.enum(['pause', 'stop']);
export type PauseHow = z.infer<typeof PauseHow>;

export const SteerWhen = z.enum(['now', 'after']);
export type SteerWhen = z.infer<typeof SteerWhen>;

export const AgentRole = z.enum(['triage', 'planner', 'coder', 'tester', 'local_reviewer', 'final_reviewer', 'scribe']);
export type AgentRole = z.infer<typeof AgentRole>;
