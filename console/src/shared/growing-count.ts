// Long lists mounted a batch at a time between paints.
import { startTransition, useEffect, useState } from 'react';

/**
 * Runs work once the page has had its chance to paint: after the next frame, or after a short
 * wait where frames do not come (a web view that holds its frames back). Gives the canceller.
 */
export function afterPaint(work: () => void): () => void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    work();
  };
  const frame = requestAnimationFrame(() => setTimeout(run, 0));
  const timer = setTimeout(run, 50);
  return () => {
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

/** False for the screen's first frame: what lies below mounts after the first screenful is painted. */
export function useAfterFirstPaint(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => afterPaint(() => startTransition(() => setPainted(true))), []);
  return painted;
}

/**
 * How many of n entries to mount: a first screenful at once, then a batch more after each paint,
 * so a list of thousands never holds the page for long and still ends with every entry in it.
 */
export function useGrowingCount(n: number, first: number, batch: number): number {
  const [count, setCount] = useState(first);
  useEffect(() => {
    if (count >= n) return;
    return afterPaint(() => startTransition(() => setCount((value) => value + batch)));
  }, [count, n, batch]);
  return Math.min(count, n);
}
