// The agents screen's pure pieces: which tasks show, in what order, the header line, the
// details to preload and each card's words and controls.
import type { Approval, Step, Task, Workers } from '../../records';
import { TaskStateName } from '../../records';
import { taskStatus, type TaskStatus } from '../../frame/task-status';
import { compareTimes, stateStage, stepStage, type Stage } from '../conversation/model';
import { timeOf } from '../../store';
import { laneKindLabels } from './stage-labels';

export type ShownStatus = 'running' | 'needs_you' | 'paused' | 'queued';
export type AgentFilter = 'all' | 'working' | 'waiting';

export interface ShownTask {
  task: Task;
  status: ShownStatus;
}

const RANK: Readonly<Record<ShownStatus, number>> = { running: 0, needs_you: 1, paused: 2, queued: 3 };

export function isKnownState(state: string): boolean {
  return (TaskStateName.options as readonly string[]).includes(state);
}

/** Running, waiting, paused and queued tasks, in that order; ties keep the store's order. */
export function shownTasks(tasks: readonly Task[]): ShownTask[] {
  const shown: ShownTask[] = [];
  for (const task of tasks) {
    const status: TaskStatus = taskStatus(task);
    if (status in RANK) shown.push({ task, status: status as ShownStatus });
  }
  return shown.sort((a, b) => RANK[a.status] - RANK[b.status]);
}

export function filterShown(shown: readonly ShownTask[], filter: AgentFilter): readonly ShownTask[] {
  if (filter === 'working') return shown.filter((entry) => entry.status === 'running' || entry.status === 'paused');
  if (filter === 'waiting') return shown.filter((entry) => entry.status === 'needs_you');
  return shown;
}

/** Tasks waiting for their turn: lowest priority number first, then oldest first (times compared as times). */
export function queuedTasks(tasks: readonly Task[]): Task[] {
  return tasks
    .filter((task) => task.state === 'inbox' || task.state === 'waiting_for_window')
    .sort((a, b) => a.priority - b.priority || compareTimes(a.createdAt, b.createdAt));
}

export function agentsHeaderLine(shown: readonly ShownTask[], queued: number, workers: Workers | null): string {
  const count = (status: ShownStatus) => shown.filter((entry) => entry.status === status).length;
  const parts = [`${count('running')} working`, `${count('needs_you')} waiting for you`];
  const paused = count('paused');
  if (paused > 0) parts.push(`${paused} paused`);
  parts.push(`${queued} queued`);
  if (workers !== null) {
    const n = workers.workers.length;
    parts.push(`${n} ${n === 1 ? 'worker' : 'workers'} + Claude`);
  }
  return parts.join(' · ');
}

export const PRELOAD_RECENT = 20;
const HOUR_MS = 3_600_000;

/** The tasks whose details the screen wants: every shown one, then the recently changed. */
export function preloadIds(shown: readonly ShownTask[], tasks: readonly Task[], now: number): string[] {
  const ids = new Set(shown.map((entry) => entry.task.id));
  let recent = 0;
  for (const task of tasks) {
    if (recent >= PRELOAD_RECENT) break;
    if (now - timeOf(task.updatedAt) < HOUR_MS) {
      ids.add(task.id);
      recent += 1;
    }
  }
  return [...ids];
}

/** The stage a running task is in, as the card names it. */
export function agentStageLabel(task: Pick<Task, 'state'>, steps: readonly Step[]): string | null {
  const running = steps.filter((step) => step.state === 'running');
  let stage: Stage | null;
  if (running.length > 0) stage = stepStage(running[running.length - 1]!);
  else stage = isKnownState(task.state) ? stateStage(task.state) : null;
  if (stage === null) return null;
  if (stage === 'code') {
    const codeSteps = steps.filter((step) => stepStage(step) === 'code').length;
    if (codeSteps > 1) return `Fix loop ${codeSteps - 1}`;
  }
  return laneKindLabels[stage];
}

export function cardStageText(
  status: ShownStatus,
  task: Pick<Task, 'state'>,
  steps: readonly Step[],
  pending: readonly Pick<Approval, 'action'>[],
): string {
  if (!isKnownState(task.state)) return `Unknown state “${task.state}”`;
  if (status === 'running') return agentStageLabel(task, steps) ?? 'Working';
  if (status === 'needs_you') {
    return pending.some((approval) => approval.action === 'answer_question') ? 'Asked you' : 'Waiting for you';
  }
  return `${status.charAt(0).toUpperCase()}${status.slice(1)}`;
}

/** The card's meta line: who, where, and on which model (or for which guest). */
export function cardMeta(identity: string, task: Pick<Task, 'repo' | 'guestId'>, model: string | null): string {
  const parts = [identity, task.repo];
  if (model !== null) {
    const colon = model.indexOf(':');
    parts.push(colon < 0 ? model : model.slice(colon + 1));
  } else if (task.guestId !== null && task.guestId !== undefined) {
    parts.push(`guest: ${task.guestId}`);
  }
  return parts.join(' · ');
}

/** Share of the context in use, in whole percent; none unless the limit is known and above 0. */
export function contextPercent(tokens: number, limit: number | null): number | null {
  if (limit === null || !(limit > 0)) return null;
  return Math.round((tokens / limit) * 100);
}

export interface CardControls {
  pause: 'pause' | 'resume' | null;
  stop: boolean;
}

export function cardControls(status: ShownStatus, task: Pick<Task, 'pausedAt'>): CardControls {
  const paused = task.pausedAt !== null && task.pausedAt !== undefined;
  return {
    pause: status === 'running' || status === 'paused' ? (paused ? 'resume' : 'pause') : null,
    stop: status === 'running' || status === 'queued',
  };
}

export function queuedNote(task: Pick<Task, 'guestId'>): string {
  return task.guestId !== null && task.guestId !== undefined
    ? 'Starts when you have been idle a while, or off-hours. Your work always goes first.'
    : 'Starts when a worker is free.';
}

/** The first time the task's work started: its first step, else its creation. */
export function workStart(task: Pick<Task, 'createdAt'>, steps: readonly Pick<Step, 'startedAt'>[]): number {
  const first = steps[0];
  return timeOf(first !== undefined ? first.startedAt : task.createdAt);
}
