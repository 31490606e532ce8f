// A small piece of view state shared by every place that shows the same control (the header's
// button, the app menu, the palette), held per store so each store (and test) has its own.
import { useCallback, useSyncExternalStore } from 'react';

export interface SharedState<T> {
  get(owner: object): T;
  set(owner: object, next: T | ((current: T) => T)): void;
  subscribe(owner: object, listener: () => void): () => void;
}

export function sharedState<T>(initial: T): SharedState<T> {
  const values = new WeakMap<object, T>();
  const listeners = new WeakMap<object, Set<() => void>>();
  return {
    get: (owner) => (values.has(owner) ? (values.get(owner) as T) : initial),
    set(owner, next) {
      const current = values.has(owner) ? (values.get(owner) as T) : initial;
      values.set(owner, typeof next === 'function' ? (next as (current: T) => T)(current) : next);
      for (const listener of listeners.get(owner) ?? []) listener();
    },
    subscribe(owner, listener) {
      const set = listeners.get(owner) ?? new Set();
      listeners.set(owner, set);
      set.add(listener);
      return () => set.delete(listener);
    },
  };
}

/** The state's value for this owner, renewed on every change. */
export function useSharedState<T>(state: SharedState<T>, owner: object): T {
  const subscribe = useCallback((listener: () => void) => state.subscribe(owner, listener), [state, owner]);
  const read = useCallback(() => state.get(owner), [state, owner]);
  return useSyncExternalStore(subscribe, read, read);
}
