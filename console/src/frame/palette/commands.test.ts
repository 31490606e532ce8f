import { describe, expect, it } from 'vitest';
import { findCommand, moveActive, paletteResults, clampActive } from './commands';

describe('command registry', () => {
  it('lists the first 20 commands in palette order for an empty query', () => {
    const ids = paletteResults('  ').map((result) => result.id);
    expect(ids).toEqual([
      'cmd:new', 'cmd:shortcuts', 'cmd:pause-all', 'cmd:stop-all',
      'cmd:agents', 'cmd:inbox', 'cmd:code', 'cmd:models', 'cmd:usage', 'cmd:automations', 'cmd:builds', 'cmd:tickets', 'cmd:guests',
      'cmd:settings',
      'cmd:appearance', 'cmd:claude-code', 'cmd:claude', 'cmd:accounts', 'cmd:routing', 'cmd:workers',
    ]);
  });

  it('finds by alias, by every word, and adds settings fields but not their pages twice', () => {
    expect(paletteResults('ship').map((r) => r.label)).toEqual(['Builds & deploys']);
    const budget = paletteResults('BUDGET');
    expect(budget.map((r) => r.id)).toEqual(['cmd:approvals', 'set:approvals:Per task', 'set:approvals:Per day']);
    expect(budget[1]).toMatchObject({ detail: 'Settings › Approvals & budgets', target: { hash: '#/settings/approvals' } });
    expect(paletteResults('pause stop')).toEqual([]);
    expect(paletteResults('pause all')[0].target).toEqual({ action: 'pause-all' });
  });

  it.each([
    ['Mission', 'agents'],
    ['new', null],
    ['config', 'settings'],
    ['mcp', 'extensions'],
    ['claude-code', 'claude-code'],
    ['nope', null],
  ])('findCommand(%s)', (word, name) => {
    expect(findCommand(word)?.name ?? null).toBe(name);
  });

  it('moves the active option without wrapping and keeps it within the list', () => {
    expect(moveActive(4, 5, 1)).toBe(4);
    expect(moveActive(0, 5, -1)).toBe(0);
    expect(moveActive(0, 0, 1)).toBe(0);
    expect(clampActive(7, 3)).toBe(2);
  });
});
