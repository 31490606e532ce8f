import { useEffect } from 'react';

/** While mounted, remembers what had the focus; on unmount gives it back when it is still in the page. */
export function useFocusReturn(): void {
  useEffect(() => {
    const before = typeof document === 'undefined' ? null : (document.activeElement as HTMLElement | null);
    return () => {
      if (before !== null && before.isConnected && typeof before.focus === 'function') before.focus();
    };
  }, []);
}
