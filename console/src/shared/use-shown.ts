import { useEffect, useRef } from 'react';

/**
 * Whether the component is still on screen, for an answer that arrives later: a request that
 * ends after the user went elsewhere must not move them (open the new task, go back).
 */
export function useShown(): { readonly current: boolean } {
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);
  return shown;
}
