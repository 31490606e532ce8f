import type { Automation } from '../records';
import type { Tone } from '../look';
import type { Outside } from './outside-text';

export type AutomationStatusKind = 'disabled' | 'limited' | 'paused' | 'active';

export interface AutomationStatus {
  kind: AutomationStatusKind;
  label: string;
  tone: Tone;
  detail: Outside | null;
  canToggle: boolean;
}

export function automationStatus(automation: Pick<Automation, 'paused' | 'pausedBy' | 'pauseReason'>): AutomationStatus {
  if (!automation.paused) return { kind: 'active', label: 'Active', tone: 'success', detail: null, canToggle: true };
  if (automation.pausedBy === 'config') {
    return { kind: 'disabled', label: 'Off in config.toml', tone: 'neutral', detail: automation.pauseReason, canToggle: false };
  }
  if (automation.pausedBy === 'policy') {
    return { kind: 'limited', label: 'Paused by a limit', tone: 'warning', detail: automation.pauseReason, canToggle: true };
  }
  const detail = automation.pauseReason ?? (automation.pausedBy !== null ? `Paused by ${automation.pausedBy}` : null);
  return { kind: 'paused', label: 'Paused', tone: 'neutral', detail, canToggle: true };
}
