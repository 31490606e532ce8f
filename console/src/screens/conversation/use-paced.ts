import { useEffect, useRef, useState } from 'react';

/**
 * The value, passed on at most once per interval: the first change at once, later ones at the
 * end of the interval, the newest winning. Rebuilding a long conversation for every event of a
 * busy stream would hold the page; ten times a second still reads as live.
 */
export function usePaced<T>(value: T, intervalMs: number): T {
  const [paced, setPaced] = useState(value);
  const last = useRef(0);
  const latest = useRef(value);
  latest.current = value;
  useEffect(() => {
    if (Object.is(value, paced)) return;
    const wait = last.current + intervalMs - Date.now();
    if (wait <= 0) {
      last.current = Date.now();
      setPaced(value);
      return;
    }
    const timer = setTimeout(() => {
      last.current = Date.now();
      setPaced(latest.current);
    }, wait);
    return () => clearTimeout(timer);
  }, [value, paced, intervalMs]);
  return paced;
}
