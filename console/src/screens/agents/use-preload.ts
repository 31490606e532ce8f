import { useEffect } from 'react';
import { usePelkrowStore } from '../../store';

/**
 * Loads the details of the given tasks that the store does not hold; failures are left alone.
 * The list is compared by value: the same ids in a new array (the screen's clock ticks every
 * second) load nothing, so a task whose details keep failing is not asked for again and again.
 */
export function usePreload(ids: readonly string[]): void {
  const store = usePelkrowStore();
  const key = ids.join('\n');
  useEffect(() => {
    if (key === '') return;
    const { details } = store.getState();
    for (const id of key.split('\n')) {
      if (!Object.hasOwn(details, id)) store.loadTask(id).catch(() => {});
    }
  }, [store, key]);
}
