import type { Automation, AutomationRun, Qualification, StreamEvent } from '../records';
import { timeOf } from './time';

/** One `automation.notice` as the store keeps it: the event's data with its `seq` and `at`. */
export interface AutomationNotice {
  seq: number;
  at: string;
  automation: string;
  runId: string | null;
  title: string;
  message: string;
}

export const NOTICES_KEPT = 20;
export const RECENT_RUNS_KEPT = 5;
/** Runs the store holds per automation for its history, the newest. */
export const RUN_HISTORY_KEPT = 100;

/** Joins incoming events into a list kept ascending by `seq` without repeats. */
export function mergeEvents(current: readonly StreamEvent[], incoming: readonly StreamEvent[]): StreamEvent[] {
  if (incoming.length === 0) return current as StreamEvent[];
  let previous = current.length === 0 ? 0 : current[current.length - 1]!.seq;
  let appendable = true;
  for (const event of incoming) {
    if (event.seq <= previous) {
      appendable = false;
      break;
    }
    previous = event.seq;
  }
  if (appendable) return current.concat(incoming);
  const bySeq = new Map<number, StreamEvent>();
  for (const event of current) bySeq.set(event.seq, event);
  for (const event of incoming) bySeq.set(event.seq, event);
  return [...bySeq.values()].sort((a, b) => a.seq - b.seq);
}

/** Puts a qualification into the list, newest `startedAt` first, replacing one with its id. */
export function mergeQualification(list: readonly Qualification[], qualification: Qualification): Qualification[] {
  const merged = [qualification, ...list.filter((entry) => entry.id !== qualification.id)];
  return merged.sort((a, b) => timeOf(b.startedAt) - timeOf(a.startedAt));
}

function compareRuns(a: AutomationRun, b: AutomationRun): number {
  const byTime = timeOf(b.createdAt) - timeOf(a.createdAt);
  if (byTime !== 0 && !Number.isNaN(byTime)) return byTime;
  return a.id < b.id ? 1 : a.id > b.id ? -1 : 0;
}

/** Puts a run into a list, newest first (then by id, descending), replacing one with its id. */
export function mergeRun(list: readonly AutomationRun[], run: AutomationRun, cap?: number): AutomationRun[] {
  const merged = [run, ...list.filter((entry) => entry.id !== run.id)].sort(compareRuns);
  return cap === undefined ? merged : merged.slice(0, cap);
}

/** What a run changes on its automation: the last run time and the few recent runs. */
export function applyRun(automations: readonly Automation[], run: AutomationRun): Automation[] {
  return automations.map((automation) => {
    if (automation.name !== run.automation) return automation;
    const lastRunAt =
      automation.lastRunAt !== null && timeOf(automation.lastRunAt) > timeOf(run.createdAt)
        ? automation.lastRunAt
        : run.createdAt;
    const recentRuns =
      run.status === 'not_matched'
        ? automation.recentRuns.filter((entry) => entry.id !== run.id)
        : mergeRun(automation.recentRuns, run, RECENT_RUNS_KEPT);
    return { ...automation, lastRunAt, recentRuns };
  });
}

export interface PauseChange {
  automation: string;
  change: 'paused' | 'resumed';
  reason: string | null;
  by: string;
}

/** Sets the pause fields of the named automation from an `automation.changed` event. */
export function applyPause(automations: readonly Automation[], data: PauseChange, at: string): Automation[] {
  return automations.map((automation) => {
    if (automation.name !== data.automation) return automation;
    return data.change === 'paused'
      ? { ...automation, paused: true, pauseReason: data.reason, pausedAt: at, pausedBy: data.by }
      : { ...automation, paused: false, pauseReason: null, pausedAt: null, pausedBy: null };
  });
}

/** Adds a notice unless one with its `seq` is there; newest first, at most twenty. */
export function addNotice(list: readonly AutomationNotice[], notice: AutomationNotice): readonly AutomationNotice[] {
  if (list.some((entry) => entry.seq === notice.seq)) return list;
  return [notice, ...list].sort((a, b) => b.seq - a.seq).slice(0, NOTICES_KEPT);
}

/** Whether two values read from JSON hold the same data. */
export function sameData(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    return a.every((value, i) => sameData(value, b[i]));
  }
  if (Array.isArray(b)) return false;
  const keysA = Object.keys(a);
  if (keysA.length !== Object.keys(b).length) return false;
  return keysA.every(
    (key) => Object.hasOwn(b, key) && sameData((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]),
  );
}

/**
 * A reloaded list with every entry whose data did not change kept as the object held before, and
 * the held list itself when nothing changed: views keyed on identity then redraw only what moved.
 */
export function shareUnchanged<T extends { id: string }>(held: readonly T[], loaded: readonly T[]): readonly T[] {
  const byId = new Map<string, T>();
  for (const entry of held) byId.set(entry.id, entry);
  let changed = held.length !== loaded.length;
  const shared = loaded.map((entry, i) => {
    const before = byId.get(entry.id);
    const kept = before !== undefined && sameData(before, entry) ? before : entry;
    if (kept !== held[i]) changed = true;
    return kept;
  });
  return changed ? shared : held;
}
