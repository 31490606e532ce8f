// Whether an element is on the screen or close to it. Long lists keep every row in the page (find
// in page and screen readers see them all) but give the costly parts of a row (its clock, its
// store subscriptions, its details) only to rows near the screen. One observer serves every row.
import { useEffect, useState, type RefObject } from 'react';

/** How far beyond the visible area a row counts as near: about a screenful each way. */
const MARGIN = '1000px 0px';

type Listener = (near: boolean) => void;
let observer: IntersectionObserver | null = null;
const listeners = new Map<Element, Listener>();

function shared(): IntersectionObserver | null {
  if (observer === null && typeof IntersectionObserver === 'function') {
    observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) listeners.get(entry.target)?.(entry.isIntersecting);
      },
      { rootMargin: MARGIN },
    );
  }
  return observer;
}

/**
 * True while the element is within a screenful of the visible area. False until the first
 * answer, so a long list mounts light; true where the page cannot tell (no observer).
 */
export function useNearScreen(ref: RefObject<Element | null>): boolean {
  const [near, setNear] = useState(() => shared() === null);
  useEffect(() => {
    const element = ref.current;
    const watcher = shared();
    if (element === null || watcher === null) return;
    listeners.set(element, setNear);
    watcher.observe(element);
    return () => {
      watcher.unobserve(element);
      listeners.delete(element);
    };
  }, [ref]);
  return near;
}
