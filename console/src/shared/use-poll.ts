import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from './failure-text';
import type { Loaded } from './use-loader';
import { Poller } from './poller';
import type { Outside } from './outside-text';

/**
 * Loads at once and every `intervalMs` while `load` is given, never two loads at a time; a
 * failure keeps the last data and shows its message. The newest `load` function is used.
 */
/** A polled load; `reload` settles once a load that began after it was asked for has been answered. */
export interface Polled<T> extends Loaded<T> {
  reload: () => Promise<void>;
}

export function usePoll<T>(load: (() => Promise<T>) | null, intervalMs: number): Polled<T> {
  const loadRef = useRef(load);
  useEffect(() => {
    loadRef.current = load;
  });
  const given = load !== null;
  const [state, setState] = useState<{ done: boolean; data: T | undefined; error: Outside | null }>({
    done: false,
    data: undefined,
    error: null,
  });
  const pollerRef = useRef<Poller<T> | null>(null);
  useEffect(() => {
    if (!given) return;
    const poller = new Poller<T>(
      () => (loadRef.current ?? (() => Promise.reject(new Error('Nothing to load'))))(),
      intervalMs,
      (result) =>
        setState((prev) =>
          result.ok
            ? { done: true, data: result.data, error: null }
            : { done: true, data: prev.data, error: failureText(result.error) },
        ),
    );
    pollerRef.current = poller;
    poller.start();
    return () => {
      poller.stop();
      pollerRef.current = null;
    };
  }, [given, intervalMs]);
  const reload = useCallback(() => pollerRef.current?.now() ?? Promise.resolve(), []);
  return { data: state.data, error: state.error, loading: given && !state.done, reload };
}
