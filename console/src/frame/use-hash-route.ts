import { useCallback, useMemo, useSyncExternalStore } from 'react';
import { buildRoute, parseRoute, type Route } from './route';

function subscribe(onChange: () => void): () => void {
  window.addEventListener('hashchange', onChange);
  return () => window.removeEventListener('hashchange', onChange);
}

const readHash = () => window.location.hash;
const serverHash = () => '';

export function navigateTo(route: Route): void {
  window.location.hash = buildRoute(route);
}

/** The route of the current hash, renewed on every hash change, and a way to move to another. */
export function useHashRoute(): [Route, (route: Route) => void] {
  const hash = useSyncExternalStore(subscribe, readHash, serverHash);
  const route = useMemo(() => parseRoute(hash), [hash]);
  const navigate = useCallback((next: Route) => navigateTo(next), []);
  return [route, navigate];
}
