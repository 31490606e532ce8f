import { useCallback, useEffect, useMemo, useSyncExternalStore } from 'react';
import { usePelkrowStore } from './hooks';
import type { Outside } from '../shared/outside-text';
import { userWorkOf, type RunOptions, type UserWork, type WorkFailure } from './work';

/** The user's work kept for the store in context. */
export function useUserWork(): UserWork {
  return userWorkOf(usePelkrowStore());
}

function useWorkValue<T>(work: UserWork, read: () => T): T {
  return useSyncExternalStore(work.subscribe, read, read);
}

export type SetDraft<T> = (next: T | ((current: T) => T)) => void;

/**
 * A draft kept under the key until a send that succeeded clears it: `clear(sent)` forgets it
 * only while it still holds what was sent. The initial value is what shows while nothing was
 * typed; it is not stored.
 */
export function useDraft<T>(key: string, initial: T): [T, SetDraft<T>, (sent?: T) => void] {
  const work = useUserWork();
  const value = useWorkValue(work, () => work.draft(key, initial));
  const set = useCallback<SetDraft<T>>(
    (next) => {
      const current = work.draft(key, initial);
      work.setDraft(key, typeof next === 'function' ? (next as (current: T) => T)(current) : next);
    },
    // The initial value only matters while nothing is stored: the setter stays stable across renders.
    [work, key],
  );
  const clear = useCallback(
    (...sent: [T?]) => {
      if (sent.length > 0) work.clearDraft(key, sent[0]);
      else work.clearDraft(key);
    },
    [work, key],
  );
  return [value, set, clear];
}

export interface KeyedAction {
  busy: boolean;
  error: Outside | null;
  setError: (message: Outside | null) => void;
  /**
   * Runs the work with busy set and the message cleared, unless the key's work is already
   * running (from this view or another). Returns whether it started.
   */
  run: <T>(work: () => Promise<T>, done?: (answer: T) => void, options?: Omit<RunOptions<T>, 'done'>) => boolean;
}

/**
 * An action in flight under the key: busy in every view of it, one request at a time, and its
 * failure kept for the view (or, when none is shown as it ends, a notice of its own).
 * `label` names it in that notice.
 */
export function useKeyedAction(key: string, label = ''): KeyedAction {
  const work = useUserWork();
  const state = useWorkValue(work, () => work.action(key));
  useEffect(() => work.watch(key), [work, key]);
  const setError = useCallback((message: string | null) => work.setError(key, message), [work, key]);
  const run = useCallback(
    <T,>(job: () => Promise<T>, done?: (answer: T) => void, options: Omit<RunOptions<T>, 'done'> = {}) =>
      work.run(key, job, { label, ...options, done }),
    [work, key, label],
  );
  return useMemo(() => ({ busy: state.busy, error: state.error, setError, run }), [state, setError, run]);
}

/** Whether work under the key runs now (for a view that only shows it, never starts it). */
export function useWorkBusy(key: string): boolean {
  const work = useUserWork();
  return useWorkValue(work, () => work.isBusy(key));
}

/** Failures that ended while no view of theirs was shown. */
export function useUnseenFailures(): readonly WorkFailure[] {
  const work = useUserWork();
  return useWorkValue(work, () => work.unseenFailures());
}
