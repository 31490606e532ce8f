// What every editable setting is (key, label, control, range, help), and the pure functions that
// compare the running, saved and edited values of the settings form.
import type { Preset, Settings, SettingsState } from '../../records';
import { settingsSectionIndex } from '../../shared/settings-index';

export const settingsKeys = [
  'preset',
  'workers.parallel',
  'budgets.api_usd_per_task',
  'budgets.api_usd_per_day',
  'routing.max_fix_loops',
  'routing.ci_fix_loops',
  'routing.plan_approval',
  'routing.endpoint_pool',
  'approvals.deliver_branch',
  'approvals.merge_pr',
  'approvals.allow_autonomous',
  'claude.headroom_percent',
  'claude.check_on_resume',
  'claude.effort',
  'compat.user_claude',
] as const;
export type SettingKey = (typeof settingsKeys)[number];

export interface Option<V extends string = string> {
  value: V;
  label: string;
}

export interface PresetOption extends Option<Preset> {
  description: string;
}

export const presetOptions: readonly PresetOption[] = [
  { value: 'frugal', label: 'Frugal', description: 'Local models do everything; Claude only does the final review.' },
  { value: 'balanced', label: 'Balanced', description: 'Local models draft and test; Claude plans, unblocks and reviews. The default.' },
  { value: 'advisor', label: 'Advisor', description: 'Local models drive everything; Claude only plans, advises after repeated failures, and reviews.' },
  { value: 'max_quality', label: 'Max quality', description: 'Claude plans and codes; local models test and summarise.' },
  { value: 'offline', label: 'Offline', description: 'Local models only: no Claude calls at all.' },
  { value: 'claude_only', label: 'Claude only', description: 'Every role runs on Claude.' },
];

export const settingOptions: Readonly<Record<string, readonly Option[]>> = {
  'routing.plan_approval': [
    { value: 'high', label: 'High-risk plans' },
    { value: 'medium', label: 'Medium- and high-risk plans' },
    { value: 'never', label: 'Never' },
  ],
  'routing.endpoint_pool': [
    { value: 'failover', label: 'One at a time: the first healthy endpoint' },
    { value: 'spread', label: 'Take turns: share the work' },
  ],
  'approvals.deliver_branch': [
    { value: 'ask', label: 'Ask me' },
    { value: 'auto', label: 'Automatically' },
  ],
  'approvals.merge_pr': [
    { value: 'ask', label: 'Ask me' },
    { value: 'auto', label: 'Automatically' },
    { value: 'off', label: 'Never: I merge myself' },
  ],
  'claude.check_on_resume': [
    { value: 'unshipped', label: 'Waiting work first' },
    { value: 'off', label: 'Off' },
  ],
  'claude.effort': [
    { value: '', label: "Claude Code's default" },
    { value: 'low', label: 'Low' },
    { value: 'medium', label: 'Medium' },
    { value: 'high', label: 'High' },
    { value: 'xhigh', label: 'Extra high' },
    { value: 'max', label: 'Max' },
  ],
};

export type SettingControl =
  | { kind: 'preset' }
  | { kind: 'whole'; min: number; max: number; unit?: string }
  | { kind: 'budget' }
  | { kind: 'select'; options: readonly Option[]; nullable?: boolean }
  | { kind: 'toggle' };

export interface SettingsField {
  key: SettingKey;
  label: string;
  help: string;
  control: SettingControl;
}

export interface SettingsSection {
  id: string;
  title: string;
  intro?: string;
  fields: readonly SettingsField[];
}

const select = (key: string): SettingControl => ({ kind: 'select', options: settingOptions[key] ?? [] });

const controls: Readonly<Record<string, SettingControl>> = {
  preset: { kind: 'preset' },
  'workers.parallel': { kind: 'whole', min: 1, max: 32 },
  'budgets.api_usd_per_task': { kind: 'budget' },
  'budgets.api_usd_per_day': { kind: 'budget' },
  'routing.max_fix_loops': { kind: 'whole', min: 0, max: 10 },
  'routing.ci_fix_loops': { kind: 'whole', min: 0, max: 10 },
  'routing.plan_approval': select('routing.plan_approval'),
  'routing.endpoint_pool': select('routing.endpoint_pool'),
  'approvals.deliver_branch': select('approvals.deliver_branch'),
  'approvals.merge_pr': select('approvals.merge_pr'),
  'approvals.allow_autonomous': { kind: 'toggle' },
  'claude.headroom_percent': { kind: 'whole', min: 1, max: 100, unit: '%' },
  'claude.check_on_resume': select('claude.check_on_resume'),
  'compat.user_claude': { kind: 'toggle' },
};

const intros: Readonly<Record<string, string>> = {
  preset:
    'How work is split between local models and Claude. The Models screen shows each role. A new preset applies at once to tasks that start from then on; a task under way keeps its own.',
  budgets:
    'Dollar limits for API-billed Claude use. Leave a field empty for no limit. On a Claude subscription, the headroom under Claude limits use instead.',
  approvals: 'What Pelkrow may do without asking. Everything else always waits for you.',
  claude: 'Claude’s mode, login, model and effort are under Claude, above.',
  compat: 'A repo’s own .claude/ folder is always read.',
};

// The searchable index already holds every section's title, labels and help texts; the
// form adds each field's control on top of it.
export const settingsSections: readonly SettingsSection[] = settingsSectionIndex.map((section) => ({
  id: section.id,
  title: section.title,
  ...(intros[section.id] !== undefined ? { intro: intros[section.id] } : {}),
  fields: section.fields.map((field) => ({
    key: field.key as SettingKey,
    label: field.label,
    help: field.help,
    control: controls[field.key],
  })),
}));

export const settingsFields: readonly SettingsField[] = settingsSections.flatMap((section) => section.fields);

export function fieldByKey(key: string): SettingsField | undefined {
  return settingsFields.find((field) => field.key === key);
}

export type SettingValue = string | number | boolean | null;
export type FlatSettings = Partial<Record<SettingKey, SettingValue>>;
export type HeldText = string | boolean;

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The value of a dotted key in a settings record; undefined when the record does not hold it. */
export function settingValue(settings: unknown, key: string): SettingValue | undefined {
  if (!isRecord(settings)) return undefined;
  const dot = key.indexOf('.');
  if (dot < 0) return Object.hasOwn(settings, key) ? (settings[key] as SettingValue) : undefined;
  const group = settings[key.slice(0, dot)];
  const member = key.slice(dot + 1);
  if (!isRecord(group) || !Object.hasOwn(group, member)) return undefined;
  return group[member] as SettingValue;
}

export function flattenSettings(settings: unknown): FlatSettings {
  const flat: FlatSettings = {};
  for (const key of settingsKeys) {
    const value = settingValue(settings, key);
    if (value !== undefined) flat[key] = value;
  }
  return flat;
}

export function nestSettings(flat: FlatSettings): Settings {
  const nested: Record<string, unknown> = {};
  for (const key of settingsKeys) {
    if (!Object.hasOwn(flat, key)) continue;
    const value = flat[key];
    const dot = key.indexOf('.');
    if (dot < 0) {
      nested[key] = value;
      continue;
    }
    const groupName = key.slice(0, dot);
    const group = (nested[groupName] ??= {}) as Record<string, unknown>;
    group[key.slice(dot + 1)] = value;
  }
  return nested as Settings;
}

/** What the user will have after the next start: the running values overlaid with the saved ones. */
export function effectiveSettings(state: SettingsState): FlatSettings {
  return { ...flattenSettings(state.current), ...flattenSettings(state.saved) };
}

/** The saved value of a key that differs from the running one; undefined when there is none. */
export function pendingValue(state: SettingsState, key: SettingKey): SettingValue | undefined {
  const saved = settingValue(state.saved, key);
  if (saved === undefined) return undefined;
  const running = settingValue(state.current, key) ?? null;
  return saved !== running ? saved : undefined;
}

const orNull = (value: SettingValue | undefined): SettingValue => (value === undefined ? null : value);

export function settingsPatch(effective: FlatSettings, edited: FlatSettings): Settings {
  const changed: FlatSettings = {};
  for (const key of settingsKeys) {
    if (!Object.hasOwn(edited, key)) continue;
    const value = orNull(edited[key]);
    if (value !== orNull(effective[key])) changed[key] = value;
  }
  return nestSettings(changed);
}

export function countSettings(settings: unknown): number {
  return Object.keys(flattenSettings(settings)).length;
}

export function settingText(value: SettingValue | undefined): HeldText {
  if (typeof value === 'boolean') return value;
  if (value === undefined || value === null) return '';
  return String(value);
}

export type Parsed = { ok: true; value: SettingValue } | { ok: false };

const INVALID: Parsed = { ok: false };

export function parseBudget(text: string): Parsed {
  const trimmed = text.trim().replace(/^\$\s*/, '');
  if (trimmed === '') return { ok: true, value: null };
  if (!/^(\d+(\.\d*)?|\.\d+)$/.test(trimmed)) return INVALID;
  return { ok: true, value: Number(trimmed) };
}

export function parseWhole(text: string, min: number, max: number): Parsed {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return INVALID;
  const value = Number(trimmed);
  return value >= min && value <= max ? { ok: true, value } : INVALID;
}

export function parseSettingText(control: SettingControl, held: HeldText): Parsed {
  if (typeof held === 'boolean') return { ok: true, value: held };
  switch (control.kind) {
    case 'whole':
      return parseWhole(held, control.min, control.max);
    case 'budget':
      return parseBudget(held);
    case 'select':
      return { ok: true, value: held === '' && control.nullable === true ? null : held };
    case 'preset':
      return { ok: true, value: held };
    case 'toggle':
      return { ok: true, value: held === 'true' };
  }
}

export function settingHint(control: SettingControl): string {
  if (control.kind === 'whole') return `Enter a whole number from ${control.min} to ${control.max}.`;
  if (control.kind === 'budget') return 'Enter an amount in dollars, like 2.50, or leave it empty for no limit.';
  return 'Pick one of the options.';
}

export function formatSettingValue(key: string, value: SettingValue | undefined): string {
  if (value === undefined) return '—';
  switch (key) {
    case 'preset':
      return presetOptions.find((option) => option.value === value)?.label ?? String(value);
    case 'budgets.api_usd_per_task':
    case 'budgets.api_usd_per_day':
      return value === null ? 'No limit' : `$${Number(value).toFixed(2)}`;
    case 'claude.headroom_percent':
      return `${String(value)}%`;
    case 'compat.user_claude':
    case 'approvals.allow_autonomous':
      return value === true ? 'On' : 'Off';
    case 'workers.parallel':
    case 'routing.max_fix_loops':
    case 'routing.ci_fix_loops':
      return String(value);
  }
  const options = settingOptions[key];
  if (options !== undefined) {
    const wanted = value === null ? '' : value;
    const option = options.find((entry) => entry.value === wanted);
    if (option !== undefined) return option.label;
  }
  return String(value);
}

export interface FormReading {
  edited: FlatSettings;
  invalid: ReadonlySet<SettingKey>;
}

/** The form's held texts read against the effective values: what the user edited, and what is invalid. */
export function readForm(held: Readonly<Partial<Record<SettingKey, HeldText>>>, effective: FlatSettings, fields = settingsFields): FormReading {
  const edited: FlatSettings = {};
  const invalid = new Set<SettingKey>();
  for (const field of fields) {
    const text = held[field.key] ?? '';
    if (effective[field.key] === undefined && text === '') continue;
    const parsed = parseSettingText(field.control, text);
    if (parsed.ok) edited[field.key] = parsed.value;
    else invalid.add(field.key);
  }
  return { edited, invalid };
}

export function heldTexts(effective: FlatSettings): Partial<Record<SettingKey, HeldText>> {
  const held: Partial<Record<SettingKey, HeldText>> = {};
  for (const field of settingsFields) held[field.key] = settingText(effective[field.key]);
  return held;
}

export function isEdited(key: SettingKey, reading: FormReading, effective: FlatSettings): boolean {
  if (reading.invalid.has(key)) return true;
  return Object.hasOwn(reading.edited, key) && orNull(reading.edited[key]) !== orNull(effective[key]);
}

/** The fields the user changed in the hub, as typed: they win over any view loaded since. */
export type HubEdits = Partial<Record<SettingKey, HeldText>>;

/** The edits left once a save of `sent` went through: a field changed again since is kept. */
export function editsAfterSave(edits: HubEdits, sent: HubEdits): HubEdits {
  const left: HubEdits = {};
  for (const [key, value] of Object.entries(edits) as [SettingKey, HeldText][]) {
    if (!Object.hasOwn(sent, key) || sent[key] !== value) left[key] = value;
  }
  return left;
}
