import { describe, expect, it } from 'vitest';
import { toggleAgentsRoute } from './navigation';
import { buildRoute, parseRoute } from './route';

describe('toggle agents', () => {
  it.each([
    ['#/tasks/t1', '#/agents?task=t1'],
    ['#/', '#/agents'],
    ['#/settings/claude?task=t1', '#/agents?task=t1'],
    ['#/mission?task=t1', '#/tasks/t1'],
  ])('%s → %s, and twice returns to the conversation', (from, to) => {
    const once = toggleAgentsRoute(parseRoute(from));
    expect(buildRoute(once)).toBe(to);
    if (parseRoute(from).view === 'conversation') expect(buildRoute(toggleAgentsRoute(once))).toBe(from);
  });
});
