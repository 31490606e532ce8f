// What the agents screen reads from a task's steps and events: its stage, the last tool
// calls, context use and who works on it. Pure functions over the store's values.
import type { Qualification, Roster, Step, StreamEvent, Task, TaskStateName } from '../../records';
import { timeOf } from '../../store';

export type Stage = 'plan' | 'code' | 'checks' | 'review';
export type LaneKind = Stage | 'waiting';

export const stageLabels: Readonly<Record<LaneKind, string>> = {
  plan: 'Plan',
  code: 'Code',
  checks: 'Checks',
  review: 'Review',
  waiting: 'Waiting for you',
};

export function stepStage(step: Pick<Step, 'kind' | 'role'>): Stage | null {
  if (step.kind === 'gates') return 'checks';
  if (step.kind === 'review' || step.role === 'local_reviewer' || step.role === 'final_reviewer') return 'review';
  if (step.kind === 'triage' || step.role === 'triage' || step.role === 'planner') return 'plan';
  if (step.kind === 'agent') return 'code';
  return null;
}

export function stateStage(state: TaskStateName): Stage | null {
  switch (state) {
    case 'triaged':
    case 'planned':
    case 'plan_approval':
      return 'plan';
    case 'in_progress':
      return 'code';
    case 'checks':
      return 'checks';
    case 'local_review':
    case 'claude_review':
      return 'review';
    default:
      return null;
  }
}

export interface ContextStats {
  tokens: number;
  turn: number;
  maxTurns: number | null;
}

export function contextStats(events: readonly StreamEvent[]): ContextStats | null {
  let maxTurns: number | null = null;
  let usage: { tokens: number; turn: number } | null = null;
  for (const event of events) {
    if (event.type !== 'step.progress') continue;
    const message = event.data.message;
    if (message.type === 'started') maxTurns = message.maxTurns;
    else if (message.type === 'usage') usage = { tokens: message.inputTokens, turn: message.turn };
  }
  return usage === null ? null : { ...usage, maxTurns };
}

/** The context size of a model, from its latest self-test. */
export function contextLimit(model: string | null, qualifications: readonly Qualification[]): number | null {
  if (model === null) return null;
  let best: Qualification | null = null;
  for (const entry of qualifications) {
    if (entry.ref !== model) continue;
    if (best === null || timeOf(entry.startedAt) >= timeOf(best.startedAt)) best = entry;
  }
  return best?.report?.contextTokens ?? null;
}

export type ToolStatus = 'ok' | 'failed' | 'running' | 'waiting';

export interface ToolRow {
  key: string;
  name: string;
  target: string;
  status: ToolStatus;
  detail: string;
}

const TARGET_MEMBERS = ['command', 'path', 'file_path', 'pattern', 'url', 'query', 'skill', 'name', 'subagent_type'];

function argsTarget(args: string): string {
  try {
    const parsed: unknown = JSON.parse(args);
    if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) {
      for (const member of TARGET_MEMBERS) {
        const value = (parsed as Record<string, unknown>)[member];
        if (typeof value === 'string') return value;
      }
    }
  } catch {
    // Arguments cut short are shown as they came.
  }
  return args;
}

function firstLine(text: string, max = 100): string {
  const line = text.trim().split('\n').find((entry) => entry.trim() !== '') ?? '';
  const clean = line.replace(/\s+/g, ' ').trim();
  return clean.length > max ? `${clean.slice(0, max - 1)}…` : clean;
}

/** The last tool calls of the task, newest last. */
export function recentTools(
  events: readonly StreamEvent[],
  runningStepIds: ReadonlySet<string>,
  n = 3,
): ToolRow[] {
  const calls = new Map<string, { key: string; name: string; args: string; stepId: string; result: { ok: boolean; preview: string } | null }>();
  for (const event of events) {
    if (event.type !== 'step.progress') continue;
    const { stepId, message } = event.data;
    if (message.type === 'tool_call') {
      calls.set(`${stepId}:${message.id}`, { key: `${stepId}:${event.seq}`, name: message.name, args: message.args, stepId, result: null });
    } else if (message.type === 'tool_result') {
      const call = calls.get(`${stepId}:${message.id}`);
      if (call !== undefined) call.result = { ok: message.ok, preview: message.preview };
    }
  }
  return [...calls.values()].slice(-n).map((call) => {
    const status: ToolStatus =
      call.result !== null ? (call.result.ok ? 'ok' : 'failed') : runningStepIds.has(call.stepId) ? 'running' : 'waiting';
    const detail =
      status === 'running'
        ? 'Running…'
        : status === 'waiting'
          ? 'No result'
          : firstLine(call.result!.preview) || (status === 'ok' ? 'Done' : 'Failed');
    const target = argsTarget(call.args).replace(/\s+/g, ' ').trim();
    return { key: call.key, name: call.name, target: target.length > 80 ? `${target.slice(0, 79)}…` : target, status, detail };
  });
}

export interface TaskIdentity {
  name: string;
  role: string;
  initial: string;
  label: string;
}

const KIND_LABELS: Readonly<Record<string, string>> = {
  triage: 'Triage',
  agent: 'Agent',
  gates: 'Checks',
  review: 'Review',
  export: 'Export',
  command: 'Command',
};

export function taskIdentity(task: Pick<Task, 'workerId' | 'repo'>, steps: readonly Step[], roster: Roster | null): TaskIdentity {
  const worker = task.workerId === null || task.workerId === undefined ? undefined : roster?.workers.find((entry) => entry.id === task.workerId);
  if (worker !== undefined) {
    const types = roster?.types ?? [];
    const type =
      types.find((entry) => entry.id === worker.type && entry.repo === task.repo) ??
      types.find((entry) => entry.id === worker.type && entry.repo === null);
    const role = type?.name ?? worker.type;
    return { name: worker.name, role, initial: worker.avatar.glyph, label: `${worker.name} · ${role}` };
  }
  const last = steps[steps.length - 1];
  let name = 'Agent';
  if (last !== undefined) {
    name =
      last.role !== null
        ? `${last.role.charAt(0).toUpperCase()}${last.role.slice(1)}`.replace(/_/g, ' ')
        : (KIND_LABELS[last.kind] ?? last.kind);
  }
  const initial = name.trim().charAt(0).toUpperCase() || '?';
  return { name, role: name, initial, label: name };
}
