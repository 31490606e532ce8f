// Focus movement inside the app menu: wraps round and skips disabled items.

export type MenuKey = 'ArrowDown' | 'ArrowUp' | 'Home' | 'End';

export function isMenuKey(key: string): key is MenuKey {
  return key === 'ArrowDown' || key === 'ArrowUp' || key === 'Home' || key === 'End';
}

/** The index to focus after a key, or none when no item is enabled. */
export function nextMenuIndex(enabled: readonly boolean[], current: number, key: MenuKey): number | null {
  const open = enabled.flatMap((on, index) => (on ? [index] : []));
  if (open.length === 0) return null;
  if (key === 'Home') return open[0];
  if (key === 'End') return open[open.length - 1];
  const at = open.indexOf(current);
  if (at < 0) return key === 'ArrowDown' ? open[0] : open[open.length - 1];
  const step = key === 'ArrowDown' ? 1 : -1;
  return open[(at + step + open.length) % open.length];
}
