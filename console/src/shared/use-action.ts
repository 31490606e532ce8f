import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from './failure-text';

export interface Action {
  busy: boolean;
  error: string | null;
  setError: (message: string | null) => void;
  /** Runs the work with busy set and the message cleared; a failure's message is kept. */
  run: <T>(work: () => Promise<T>, done?: (answer: T) => void) => void;
}

/** One button's call at a time: busy while it runs, its failure shown where the user acted. */
export function useAction(): Action {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const run = useCallback(<T,>(work: () => Promise<T>, done?: (answer: T) => void) => {
    setBusy(true);
    setError(null);
    let pending: Promise<T>;
    try {
      pending = work();
    } catch (caught) {
      pending = Promise.reject(caught);
    }
    pending.then(
      (answer) => {
        if (!live.current) return;
        setBusy(false);
        done?.(answer);
      },
      (failure: unknown) => {
        if (!live.current) return;
        setBusy(false);
        setError(failureText(failure));
      },
    );
  }, []);
  return { busy, error, setError, run };
}
