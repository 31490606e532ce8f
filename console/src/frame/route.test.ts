import { describe, expect, it } from 'vitest';
import { buildRoute, codeRoute, makeRoute, parseRoute, type Route } from './route';

describe('parseRoute and buildRoute', () => {
  // hash → expected route members, and the hash buildRoute gives back
  const cases: [string, Partial<Route> & Pick<Route, 'view'>, string][] = [
    ['', { view: 'conversation' }, '#/'],
    ['#/', { view: 'conversation' }, '#/'],
    ['#/tasks/t1', { view: 'conversation', taskId: 't1' }, '#/tasks/t1'],
    ['#/tasks/a%2Fb', { view: 'conversation', taskId: 'a/b' }, '#/tasks/a%2Fb'],
    ['#/tasks/a/b', { view: 'conversation' }, '#/'],
    ['#/tasks/', { view: 'conversation' }, '#/'],
    ['#/tasks/t1?task=t2', { view: 'conversation', taskId: 't1' }, '#/tasks/t1'],
    ['#/tasks/%E0%A4%A', { view: 'conversation', taskId: '%E0%A4%A' }, '#/tasks/%25E0%25A4%25A'],
    ['#/mission?task=t1', { view: 'agents', taskId: 't1' }, '#/agents?task=t1'],
    ['#/agents', { view: 'agents' }, '#/agents'],
    ['#/inbox?task=a%20b', { view: 'inbox', taskId: 'a b' }, '#/inbox?task=a%20b'],
    ['#/ship', { view: 'ship' }, '#/ship'],
    ['#/settings', { view: 'settings' }, '#/settings'],
    ['#/settings/claude?task=t1', { view: 'settings', section: 'claude', taskId: 't1' }, '#/settings/claude?task=t1'],
    ['#/settings/Claude', { view: 'conversation' }, '#/'],
    ['#/settings/a/b', { view: 'conversation' }, '#/'],
    ['#/tickets/T%2D1', { view: 'tickets', ticket: 'T-1' }, '#/tickets/T-1'],
    ['#/tickets/', { view: 'tickets' }, '#/tickets'],
    ['#/tickets/a/b', { view: 'conversation' }, '#/'],
    ['#/automations/inbox%20rules?task=t3', { view: 'automations', automation: 'inbox rules', taskId: 't3' }, '#/automations/inbox%20rules?task=t3'],
    ['#/automations/%zz', { view: 'automations', automation: '%zz' }, '#/automations/%25zz'],
    ['#/code', { view: 'code' }, '#/code'],
    ['#/code/web#L12', { view: 'code', code: { repo: 'web', path: null, line: null } }, '#/code/web'],
    [
      '#/code/web/src/a%20b.ts?task=t2#L12',
      { view: 'code', taskId: 't2', code: { repo: 'web', path: 'src/a b.ts', line: 12 } },
      '#/code/web/src/a%20b.ts?task=t2#L12',
    ],
    ['#/code//web//src///x.ts#L0', { view: 'code', code: { repo: 'web', path: 'src/x.ts', line: null } }, '#/code/web/src/x.ts'],
    ['#/nowhere?task=t9', { view: 'conversation' }, '#/'],
    ['#/agents/x', { view: 'conversation' }, '#/'],
  ];

  it.each(cases)('%s', (hash, expected, rebuilt) => {
    const route = parseRoute(hash);
    expect(route).toEqual(makeRoute(expected));
    expect(buildRoute(route)).toBe(rebuilt);
    // The built hash is stable: parsing it again gives the same route.
    expect(parseRoute(rebuilt)).toEqual(route);
  });

  it('builds code links without a line', () => {
    expect(codeRoute('web', 'src/a b.ts', 't1')).toBe('#/code/web/src/a%20b.ts?task=t1');
    expect(codeRoute('web', null)).toBe('#/code/web');
  });
});
