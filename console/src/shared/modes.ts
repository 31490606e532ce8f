// Task modes: how much an agent may do before asking.
import type { SettingsState, TaskMode } from '../records';

export interface ModeInfo {
  label: string;
  description: string;
  glyph: string;
}

export const MODE_CYCLE: readonly TaskMode[] = ['plan', 'ask', 'auto_edit', 'autonomous'];

export const taskModes: Readonly<Record<TaskMode, ModeInfo>> = {
  plan: { label: 'Plan', description: 'writes a plan for your approval first', glyph: '⏵' },
  ask: { label: 'Ask', description: 'answers from the repo; changes nothing', glyph: '⏵' },
  auto_edit: { label: 'Auto-edit', description: 'codes; delivery waits for your approval', glyph: '⏵' },
  autonomous: { label: 'Autonomous', description: 'delivers without asking, when your rules allow it', glyph: '⏵⏵' },
};

export function nextMode(mode: TaskMode, allowAutonomous = true): TaskMode {
  const cycle = allowAutonomous ? MODE_CYCLE : MODE_CYCLE.filter((entry) => entry !== 'autonomous');
  const at = cycle.indexOf(mode);
  if (at < 0) return cycle[0];
  return cycle[(at + 1) % cycle.length];
}

export function isNonDefaultMode(mode: TaskMode): boolean {
  return mode !== 'auto_edit';
}

/**
 * Whether the running settings let tasks deliver without asking. Until the settings are known it
 * is not allowed: offering the mode on a guess could skip approvals the user asked for.
 */
export function allowAutonomous(settings: SettingsState | null | undefined): boolean {
  if (settings === null || settings === undefined) return false;
  return settings.current.approvals?.allow_autonomous ?? true;
}
