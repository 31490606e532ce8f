import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from './failure-text';
import type { Outside } from './outside-text';

export interface Loaded<T> {
  data: T | undefined;
  error: Outside | null;
  loading: boolean;
  reload: () => void;
}

/**
 * Runs the loader once it is given and again after every reload. The newest loader function is
 * used, but a new function identity alone does not cause a run. A failure keeps the last data.
 */
export function useLoader<T>(loader: (() => Promise<T>) | null | undefined): Loaded<T> {
  const loaderRef = useRef(loader);
  useEffect(() => {
    loaderRef.current = loader;
  });
  const given = loader !== null && loader !== undefined;
  const [round, setRound] = useState(0);
  const [state, setState] = useState<{ round: number; data: T | undefined; error: Outside | null }>({
    round: -1,
    data: undefined,
    error: null,
  });

  useEffect(() => {
    const run = loaderRef.current;
    if (run === null || run === undefined) return;
    let live = true;
    run().then(
      (data) => {
        if (live) setState({ round, data, error: null });
      },
      (error: unknown) => {
        if (live) setState((prev) => ({ round, data: prev.data, error: failureText(error) }));
      },
    );
    return () => {
      live = false;
    };
  }, [given, round]);

  const reload = useCallback(() => setRound((value) => value + 1), []);
  return { data: state.data, error: state.error, loading: given && state.round !== round, reload };
}
