// The agent's context: tokens, turns and compactions, the follow-up queue, the model's context size.
import type { FollowUp, Qualification, StreamEvent } from '../../../records';
import { timeOf } from '../../../store';

/** How full the agent's context is, and how far its turns went. */
export interface ContextStats {
  tokens: number;
  turn: number;
  maxTurns: number | null;
  compactions: number;
}

/** Context use from the last usage message; null before any. */
export function contextStats(events: readonly StreamEvent[]): ContextStats | null {
  let maxTurns: number | null = null;
  let compactions = 0;
  let usage: { tokens: number; turn: number } | null = null;
  for (const event of events) {
    if (event.type !== 'step.progress') continue;
    const message = event.data.message;
    if (message.type === 'started') {
      maxTurns = message.maxTurns;
      compactions = 0;
    } else if (message.type === 'compacted') {
      compactions += 1;
    } else if (message.type === 'usage') {
      usage = { tokens: message.inputTokens, turn: message.turn };
    }
  }
  return usage === null ? null : { ...usage, maxTurns, compactions };
}

const NO_FOLLOW_UPS: readonly FollowUp[] = [];

/** The follow-up queue as the last task.follow_ups event left it; empty without one. */
export function latestFollowUps(events: readonly StreamEvent[]): readonly FollowUp[] {
  for (let i = events.length - 1; i >= 0; i--) {
    const event = events[i]!;
    if (event.type === 'task.follow_ups') return event.data.followUps;
  }
  return NO_FOLLOW_UPS;
}

/**
 * The queue to show: the store's list when it has one for the task (even an empty one, so a
 * cancelled last follow-up does not come back from older events), else the events' latest.
 */
export function currentFollowUps(
  stored: readonly FollowUp[] | undefined,
  events: readonly StreamEvent[],
): readonly FollowUp[] {
  return stored ?? latestFollowUps(events);
}

/** The context size of a model from its latest qualification, or null (also for a size of 0, no limit to measure against). */
export function contextLimit(model: string | null | undefined, qualifications: readonly Qualification[]): number | null {
  if (model === null || model === undefined || model === '') return null;
  let latest: Qualification | null = null;
  for (const entry of qualifications) {
    if (entry.ref !== model) continue;
    if (latest === null || timeOf(entry.startedAt) >= timeOf(latest.startedAt)) latest = entry;
  }
  const size = latest?.report?.contextTokens;
  return typeof size === 'number' && size > 0 ? size : null;
}
