// Which tabs the workspace offers and which one it opens on.
import type { TaskStatus } from '../../../frame';

export type WorkspaceTab = 'team' | 'terminal' | 'diff' | 'browser' | 'plan' | 'context';

export interface TabEntry {
  id: WorkspaceTab;
  label: string;
}

const ALL: readonly TabEntry[] = [
  { id: 'team', label: 'Team' },
  { id: 'terminal', label: 'Terminal' },
  { id: 'diff', label: 'Diff' },
  { id: 'browser', label: 'Browser' },
  { id: 'plan', label: 'Plan' },
  { id: 'context', label: 'Context' },
];

export function workspaceTabs(hasSubAgents: boolean): TabEntry[] {
  return ALL.filter((tab) => hasSubAgents || tab.id !== 'team');
}

export function defaultWorkspaceTab(hasSubAgents: boolean, status: TaskStatus, hasDiff: boolean): WorkspaceTab {
  if (hasSubAgents) return 'team';
  return status === 'running' || !hasDiff ? 'terminal' : 'diff';
}

export interface TabChoice {
  taskId: string;
  tab: WorkspaceTab;
}

/** The user's choice while it was made for this task and is still offered; else the default. */
export function shownWorkspaceTab(
  choice: TabChoice | null,
  taskId: string,
  offered: readonly TabEntry[],
  fallback: WorkspaceTab,
): WorkspaceTab {
  if (choice !== null && choice.taskId === taskId && offered.some((tab) => tab.id === choice.tab)) return choice.tab;
  return fallback;
}
