// Who works a task, what it links to, and whether it can be stopped.
import type { NamedWorker, Roster, Step, Task, TaskStateName } from '../../../records';
import { webLink } from '../links';
import type { Outside } from '../../../shared/outside-text';

/** Who works a task, as its avatar and header show it. */
export interface TaskIdentity {
  name: Outside;
  role: Outside;
  initial: Outside;
  color: string | null;
  label: Outside;
}

const ROLE_KIND_LABELS: Readonly<Record<string, string>> = {
  triage: 'Triage',
  agent: 'Agent',
  gates: 'Checks',
  review: 'Review',
  export: 'Export',
  command: 'Command',
};

const roleLabel = (role: string) => {
  const spaced = role.replace(/_/g, ' ');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
};

function workerOf(task: Pick<Task, 'workerId'>, roster: Roster | null | undefined): NamedWorker | null {
  if (roster === null || roster === undefined || typeof task.workerId !== 'string') return null;
  return roster.workers.find((worker) => worker.id === task.workerId) ?? null;
}

/** The named worker of a task, or its last step's role or kind. */
export function taskIdentity(
  task: Pick<Task, 'workerId' | 'repo'>,
  steps: readonly Pick<Step, 'kind' | 'role'>[],
  roster: Roster | null | undefined,
): TaskIdentity {
  const worker = workerOf(task, roster);
  if (worker !== null) {
    const types = roster!.types.filter((type) => type.id === worker.type);
    const type = types.find((entry) => entry.repo === task.repo) ?? types.find((entry) => entry.repo === null);
    const role = type?.name ?? worker.type;
    return { name: worker.name, role, initial: worker.avatar.glyph, color: worker.avatar.color, label: `${worker.name} · ${role}` };
  }
  const last = steps.at(-1);
  let name = 'Agent';
  if (last !== undefined) {
    name = last.role !== null ? roleLabel(last.role) : Object.hasOwn(ROLE_KIND_LABELS, last.kind) ? ROLE_KIND_LABELS[last.kind]! : last.kind;
  }
  const first = Array.from(name.trim())[0];
  return { name, role: name, initial: first === undefined ? '?' : first.toUpperCase(), color: null, label: name };
}

/** The pull request a task reviews or fixes. */
export interface TaskLink {
  kind: 'review' | 'fix';
  label: string;
  number: number | null;
  /** Only an http or https address; anything else is not offered as a link. */
  url: string | null;
  into?: string;
}

const PULL_REF = /^refs\/(?:pull|merge-requests)\/(\d+)\//;

/** The pull request a task reviews or fixes, or null. */
export function taskLink(
  task: Pick<Task, 'reviewOf' | 'base' | 'repo'>,
  tasks: readonly Pick<Task, 'reviewOf' | 'repo'>[],
): TaskLink | null {
  if (task.reviewOf !== null && task.reviewOf !== undefined) {
    const { number, url } = task.reviewOf;
    return { kind: 'review', label: `Review of PR #${number}`, number, url: webLink(url) };
  }
  if (task.base === null || task.base === undefined) return null;
  const match = PULL_REF.exec(task.base.fetchRef);
  const number = match === null ? null : Number(match[1]);
  const reviewed =
    number === null
      ? undefined
      : tasks.find((other) => other.repo === task.repo && other.reviewOf?.number === number)?.reviewOf;
  return {
    kind: 'fix',
    label: number === null ? `Fix for a PR into ${task.base.ref}` : `Fix for PR #${number} into ${task.base.ref}`,
    number,
    url: webLink(reviewed?.url),
    into: task.base.ref,
  };
}

/** States a task can be stopped in. */
export const stoppableStates: ReadonlySet<TaskStateName> = new Set<TaskStateName>([
  'inbox',
  'triaged',
  'planned',
  'in_progress',
  'checks',
  'local_review',
  'claude_review',
]);

const isPaused = (task: Pick<Task, 'pausedAt'>) => task.pausedAt !== null && task.pausedAt !== undefined;

/** Not paused and in a stoppable state. */
export function canStop(task: Pick<Task, 'pausedAt' | 'state'>): boolean {
  return !isPaused(task) && stoppableStates.has(task.state);
}

/** Paused by the user's stop (rather than a pause). */
export function stoppedByYou(task: Pick<Task, 'pausedAt' | 'stateReason'>): boolean {
  return isPaused(task) && task.stateReason === 'Stopped by you; resume to continue';
}
