// The routing presets the workers panel offers, in the settings' order.
import type { Preset } from '../../records';

export const presetChoices: readonly { value: Preset; label: string }[] = [
  { value: 'frugal', label: 'Frugal' },
  { value: 'balanced', label: 'Balanced' },
  { value: 'advisor', label: 'Advisor' },
  { value: 'max_quality', label: 'Max quality' },
  { value: 'offline', label: 'Offline' },
  { value: 'claude_only', label: 'Claude only' },
];
