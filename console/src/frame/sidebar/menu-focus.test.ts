import { describe, expect, it } from 'vitest';
import { nextMenuIndex } from './menu-focus';

describe('app menu focus', () => {
  // The second-last item (pause all, while busy) is disabled.
  const enabled = [true, true, true, false, true];
  it.each([
    [0, 'ArrowUp', 4],
    [4, 'ArrowDown', 0],
    [2, 'ArrowDown', 4],
    [4, 'ArrowUp', 2],
    [2, 'Home', 0],
    [0, 'End', 4],
    [-1, 'ArrowDown', 0],
  ] as const)('from %i, %s goes to %i', (from, key, to) => {
    expect(nextMenuIndex(enabled, from, key)).toBe(to);
  });
  it('does nothing without an enabled item', () => {
    expect(nextMenuIndex([false, false], 0, 'ArrowDown')).toBeNull();
  });
});
