import { useCallback } from 'react';
import { isActive, usePelkrowStore, useStoreSelector, useUserWork, useWorkBusy, workKey } from '../store';

// One run at a time, whichever of the header, the app menu or the palette started it. Its
// failure is shown by the agents screen (usePauseAllFailure), else as a notice.
export const PAUSE_ALL_KEY = workKey('workers', 'pause-all');

/** What Pause all does: the pool stops taking work and every active task is paused. */
export const pauseAllHint =
  'Pauses every worker and every active task; nothing new starts until you resume. Stop all stops everything at once.';
/** What Resume all does: the pool takes work again and every paused task goes on, hand-paused ones too. */
export const resumeAllHint = 'Resumes every worker and every paused task, including tasks you paused by hand.';

export interface PauseAll {
  available: boolean;
  allPaused: boolean;
  busy: boolean;
  toggle: () => void;
  label: string;
  hint: string;
}

/** Pauses or resumes the whole worker pool, then every task the pool change concerns. */
export function usePauseAll(): PauseAll {
  const store = usePelkrowStore();
  const workers = useStoreSelector((state) => state.workers);
  const work = useUserWork();
  const busy = useWorkBusy(PAUSE_ALL_KEY);
  const allPaused = workers?.allPaused ?? false;

  const toggle = useCallback(() => {
    const resume = allPaused;
    const run = async () => {
      if (resume) {
        await store.resumeWorkers();
        const paused = store.getState().tasks.filter((task) => task.pausedAt !== null && task.pausedAt !== undefined);
        await Promise.allSettled(paused.map((task) => store.resumeTask(task.id)));
      } else {
        await store.pauseWorkers();
        const active = store.getState().tasks.filter((task) => isActive(task));
        await Promise.allSettled(active.map((task) => store.pauseTask(task.id)));
      }
    };
    work.run(PAUSE_ALL_KEY, run, { label: resume ? 'Resume all' : 'Pause all' });
  }, [store, work, allPaused]);

  return {
    available: workers !== null,
    allPaused,
    busy,
    toggle,
    label: allPaused ? 'Resume all' : 'Pause all',
    hint: allPaused ? resumeAllHint : pauseAllHint,
  };
}
