import { useEffect, useRef } from 'react';

/** Reloads when a counter of changes made elsewhere moves on (not on the first render). */
export function useReloadOnChange(version: number, reload: () => void): void {
  const seen = useRef(version);
  useEffect(() => {
    if (seen.current === version) return;
    seen.current = version;
    reload();
  }, [version, reload]);
}
