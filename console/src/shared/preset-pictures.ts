// Pictures of the routing presets: which executor does each stage of a task's road, as the
// conversation, models and settings screens draw and describe them.
import type { Preset } from '../records';

/** Who works a step: Claude, a local model, the checks, or a split of two. */
export type PresetWho = 'claude' | 'local' | 'checks' | { left: 'claude' | 'local'; right: 'claude' | 'local'; split: number };

/** One step of a preset's picture; its weight is its width. */
export interface PresetStep {
  label: string;
  who: PresetWho;
  weight: number;
}

/** A routing preset: its names, description and steps. */
export interface PresetPicture {
  preset: Preset;
  name: string;
  tagline: string;
  description: string;
  steps: readonly PresetStep[];
}

const step = (label: string, who: PresetWho, weight = 1): PresetStep => ({ label, who, weight });

/** Every preset's picture, in the order they are offered. */
export const presetPictures: readonly PresetPicture[] = [
  {
    preset: 'claude_only',
    name: 'Claude only',
    tagline: 'Claude only',
    description: "Plain Claude Code, with Pelkrow's sandbox and approvals.",
    steps: [step('Plan', 'claude'), step('Code', 'claude', 2), step('Checks', 'checks'), step('Review', 'claude')],
  },
  {
    preset: 'max_quality',
    name: 'Max quality',
    tagline: 'Max quality: Claude leads, local models help',
    description: 'Claude leads and codes; delegates tests, summaries and search to local models.',
    steps: [
      step('Plan', 'claude'),
      step('Code + helpers', { left: 'claude', right: 'local', split: 0.6 }, 2),
      step('Checks', 'checks'),
      step('Review', 'local'),
      step('Final', 'claude'),
    ],
  },
  {
    preset: 'balanced',
    name: 'Balanced',
    tagline: 'Balanced: local codes, Claude reviews',
    description: 'Local drafts and fixes. If the fix loops fail, Claude takes over the task.',
    steps: [step('Plan', 'local'), step('Code + fix loops', 'local', 2), step('Checks', 'checks'), step('Review', 'local'), step('Final', 'claude')],
  },
  {
    preset: 'advisor',
    name: 'Advisor',
    tagline: 'Advisor: local drives, Claude advises',
    description: 'A local model drives; Claude is consulted at the plan, after failures, and at the end.',
    steps: [
      step('Plan', { left: 'local', right: 'claude', split: 0.5 }),
      step('Code (asks when stuck)', 'local', 2),
      step('Checks', 'checks'),
      step('Final', 'claude'),
    ],
  },
  {
    preset: 'frugal',
    name: 'Frugal',
    tagline: 'Frugal: local does it, Claude signs off',
    description: 'Everything local; Claude only signs off at the end.',
    steps: [step('Plan', 'local'), step('Code', 'local', 2), step('Checks', 'checks'), step('Review', 'local'), step('Final', 'claude')],
  },
  {
    preset: 'offline',
    name: 'Offline',
    tagline: 'Offline: local only',
    description: 'No frontier calls at all.',
    steps: [step('Plan', 'local'), step('Code', 'local', 2), step('Checks', 'checks'), step('Review', 'local')],
  },
];

/** The picture of a preset; Balanced for anything else. */
export function presetPicture(preset: string | null | undefined): PresetPicture {
  return presetPictures.find((picture) => picture.preset === preset) ?? presetPictures[2];
}

/** Whether any stage of the preset is Claude's, alone or shared. */
export function presetUsesClaude(preset: string | null | undefined): boolean {
  return presetPicture(preset).steps.some(
    ({ who }) => who === 'claude' || (typeof who === 'object' && (who.left === 'claude' || who.right === 'claude')),
  );
}

const WHO_TEXT = { claude: 'Claude', local: 'local model', checks: 'checks (no model)' } as const;

/** Who works a step, in words. */
export function stepWhoText(who: PresetWho): string {
  return typeof who === 'string' ? WHO_TEXT[who] : `${WHO_TEXT[who.left]} and ${WHO_TEXT[who.right]}`;
}
