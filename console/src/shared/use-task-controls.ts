import { useMemo } from 'react';
import { usePelkrowStore, workKey } from '../store';

/** Pause, Stop and Resume of one task share a key: one of them at a time, wherever it was pressed. */
export function taskControlKey(taskId: string): string {
  return workKey('task', taskId, 'control');
}

export interface TaskControls {
  steer: (taskId: string, message: string, when?: 'now' | 'after') => Promise<unknown>;
  pause: (taskId: string) => Promise<unknown>;
  resume: (taskId: string) => Promise<unknown>;
  cancelFollowUp: (taskId: string, followUpId: string) => Promise<unknown>;
  stop: (taskId: string) => Promise<unknown>;
  discard: (taskId: string) => Promise<unknown>;
}

/** Task actions through the store; stable for the store's lifetime. Callers catch failures. */
export function useTaskControls(): TaskControls {
  const store = usePelkrowStore();
  return useMemo(
    () => ({
      steer: (taskId, message, when = 'now') =>
        store.steer(taskId, message, when === 'after' ? { when: 'after' } : {}),
      pause: (taskId) => store.pauseTask(taskId),
      resume: (taskId) => store.resumeTask(taskId),
      cancelFollowUp: (taskId, followUpId) => store.cancelFollowUp(taskId, followUpId),
      stop: (taskId) => store.stopTask(taskId),
      discard: (taskId) => store.cancelTask(taskId),
    }),
    [store],
  );
}
