import { describe, expect, it } from 'vitest';
import { defaultWorkspaceTab, shownWorkspaceTab, workspaceTabs } from './workspace-tabs';

describe('workspace tabs', () => {
  it('offers Team only with sub-agent calls', () => {
    expect(workspaceTabs(false).map((tab) => tab.label)).toEqual(['Terminal', 'Diff', 'Browser', 'Plan', 'Context']);
    expect(workspaceTabs(true)[0]).toEqual({ id: 'team', label: 'Team' });
  });

  it.each([
    [true, 'done', true, 'team'],
    [false, 'running', true, 'terminal'],
    [false, 'done', true, 'diff'],
    [false, 'done', false, 'terminal'],
    [false, 'needs_you', true, 'diff'],
  ] as const)('sub-agents %s, %s, diff %s opens on %s', (agents, status, diff, tab) => {
    expect(defaultWorkspaceTab(agents, status, diff)).toBe(tab);
  });

  it('keeps a choice only for its task and only while it is offered', () => {
    const offered = workspaceTabs(false);
    expect(shownWorkspaceTab({ taskId: 't1', tab: 'plan' }, 't1', offered, 'terminal')).toBe('plan');
    expect(shownWorkspaceTab({ taskId: 't1', tab: 'plan' }, 't2', offered, 'terminal')).toBe('terminal');
    expect(shownWorkspaceTab({ taskId: 't1', tab: 'team' }, 't1', offered, 'diff')).toBe('diff');
    expect(shownWorkspaceTab(null, 't1', offered, 'diff')).toBe('diff');
  });
});
