import { describe, expect, it } from 'vitest';
import { makeTask, NOW } from '../testing/tasks';
import { sessionAge, sessionGroups, sessionOrder } from './sessions';

describe('session groups', () => {
  it('puts repos with live work first, then by latest update, then by name', () => {
    const tasks = [
      // "api": all done, and a failure more than a day old counts as done; updated most recently.
      makeTask('a1', { repo: 'api', state: 'done', minutesAgo: 1 }),
      makeTask('a2', { repo: 'api', state: 'failed', minutesAgo: 25 * 60 }),
      makeTask('w1', { repo: 'web', minutesAgo: 30 }),
      makeTask('w2', { repo: 'web', minutesAgo: 10, state: 'done' }),
      makeTask('d1', { repo: 'docs', minutesAgo: 10, state: 'failed' }),
      makeTask('c1', { repo: 'cli', minutesAgo: 10, state: 'blocked_on_user' }),
    ];
    const groups = sessionGroups(tasks, NOW);
    expect(groups.map((group) => group.repo)).toEqual(['cli', 'docs', 'web', 'api']);
    expect(groups[2].tasks.map((task) => task.id)).toEqual(['w2', 'w1']);
    expect(sessionOrder(tasks, NOW).map((task) => task.id)).toEqual(['c1', 'd1', 'w2', 'w1', 'a1', 'a2']);
    expect(sessionGroups([], NOW)).toEqual([]);
  });

  it.each([
    [59 / 60, 'now'],
    [59, '59m'],
    [61, '1h'],
    [25 * 60, '1d'],
  ])('sessionAge %s minutes', (minutes, text) => {
    expect(sessionAge(new Date(NOW - minutes * 60_000).toISOString(), NOW)).toBe(text);
  });
});
