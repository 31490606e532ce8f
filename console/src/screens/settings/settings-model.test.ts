import { describe, expect, it } from 'vitest';
import type { SettingsState } from '../../records';
import { searchSettings } from '../../shared';
import {
  countSettings,
  editsAfterSave,
  effectiveSettings,
  fieldByKey,
  flattenSettings,
  formatSettingValue,
  heldTexts,
  isEdited,
  nestSettings,
  parseBudget,
  parseSettingText,
  pendingValue,
  readForm,
  settingHint,
  settingsFields,
  settingsKeys,
  settingsPatch,
  settingsSections,
} from './settings-model';
import { pageById } from './settings-hub';

const running = {
  preset: 'balanced',
  workers: { parallel: 2 },
  budgets: { api_usd_per_task: 5, api_usd_per_day: null },
  routing: { max_fix_loops: 3, ci_fix_loops: 2, plan_approval: 'high', endpoint_pool: 'failover' },
  approvals: { deliver_branch: 'ask', merge_pr: 'off', allow_autonomous: false },
  claude: { headroom_percent: 60, check_on_resume: 'unshipped', effort: null },
  compat: { user_claude: true },
} as const;
const state = (saved: object = {}, current: object = running): SettingsState =>
  ({ current, saved, restartRequired: false }) as SettingsState;

describe('settings keys and fields', () => {
  it('has fifteen keys, fourteen fields in seven sections', () => {
    expect(settingsKeys).toHaveLength(15);
    expect(settingsFields.map((field) => field.key)).toEqual(settingsKeys.filter((key) => key !== 'claude.effort'));
    expect(settingsSections.map((section) => section.id)).toEqual(['preset', 'workers', 'budgets', 'routing', 'approvals', 'claude', 'compat']);
  });

  it('flattens every key the record holds, nests them back, and skips groups that are not objects', () => {
    const flat = flattenSettings(running);
    expect(Object.keys(flat)).toEqual(settingsKeys);
    expect(nestSettings(flat)).toEqual(running);
    expect(flattenSettings({ workers: null, budgets: 'x', claude: { effort: 'high' } })).toEqual({ 'claude.effort': 'high' });
    expect(countSettings({ preset: 'frugal', claude: { mode: 'off' } })).toBe(1);
  });

  it.each([
    ['preset', 'max_quality', 'Max quality'],
    ['preset', 'mystery', 'mystery'],
    ['workers.parallel', 4, '4'],
    ['budgets.api_usd_per_task', null, 'No limit'],
    ['budgets.api_usd_per_task', 2.5, '$2.50'],
    ['budgets.api_usd_per_day', 10, '$10.00'],
    ['routing.max_fix_loops', 0, '0'],
    ['routing.ci_fix_loops', 2, '2'],
    ['routing.plan_approval', 'medium', 'Medium- and high-risk plans'],
    ['routing.endpoint_pool', 'spread', 'Take turns: share the work'],
    ['approvals.deliver_branch', 'auto', 'Automatically'],
    ['approvals.merge_pr', 'off', 'Never: I merge myself'],
    ['approvals.allow_autonomous', true, 'On'],
    ['claude.headroom_percent', 60, '60%'],
    ['claude.check_on_resume', 'off', 'Off'],
    ['claude.effort', null, "Claude Code's default"],
    ['claude.effort', 'xhigh', 'Extra high'],
    ['compat.user_claude', false, 'Off'],
    ['routing.plan_approval', 'sometimes', 'sometimes'],
    ['workers.parallel', undefined, '—'],
  ] as const)('formatSettingValue(%s, %s) = %s', (key, value, text) => {
    expect(formatSettingValue(key, value)).toBe(text);
  });
});

describe('typed texts', () => {
  it.each([
    ['  $ 2.5', 2.5],
    ['$3', 3],
    ['.5', 0.5],
    ['7.', 7],
    ['', null],
    ['   ', null],
    ['2,50', 'invalid'],
    ['-1', 'invalid'],
    ['1e3', 'invalid'],
    ['$$1', 'invalid'],
  ] as const)('parseBudget(%j) gives %s', (text, value) => {
    const parsed = parseBudget(text);
    expect(parsed.ok ? parsed.value : 'invalid').toBe(value);
  });

  it.each([
    ['workers.parallel', '0', 'invalid'],
    ['workers.parallel', ' 32 ', 32],
    ['workers.parallel', '33', 'invalid'],
    ['workers.parallel', '2.0', 'invalid'],
    ['routing.max_fix_loops', '0', 0],
    ['claude.headroom_percent', '100', 100],
    ['approvals.allow_autonomous', true, true],
    ['compat.user_claude', 'true', true],
    ['routing.plan_approval', 'never', 'never'],
  ] as const)('%s from %j gives %s', (key, held, value) => {
    const parsed = parseSettingText(fieldByKey(key)!.control, held);
    expect(parsed.ok ? parsed.value : 'invalid').toBe(value);
  });

  it('gives a hint per kind of control', () => {
    expect(settingHint(fieldByKey('workers.parallel')!.control)).toBe('Enter a whole number from 1 to 32.');
    expect(settingHint(fieldByKey('budgets.api_usd_per_day')!.control)).toBe(
      'Enter an amount in dollars, like 2.50, or leave it empty for no limit.',
    );
    expect(settingHint(fieldByKey('preset')!.control)).toBe('Pick one of the options.');
  });
});

describe('the form against running and saved values', () => {
  it('overlays saved on running, and marks a saved value that waits for a restart', () => {
    const view = state({ workers: { parallel: 4 }, preset: 'balanced' });
    expect(effectiveSettings(view)['workers.parallel']).toBe(4);
    expect(pendingValue(view, 'workers.parallel')).toBe(4);
    expect(pendingValue(view, 'preset')).toBeUndefined();
    expect(pendingValue(state({ budgets: { api_usd_per_task: null } }), 'budgets.api_usd_per_task')).toBeNull();
    // A key the running record does not hold counts as null there: a saved value waits over it.
    expect(pendingValue(state({ claude: { effort: 'high' } }, { preset: 'balanced' }), 'claude.effort')).toBe('high');
    expect(pendingValue(state({ claude: { effort: null } }, { preset: 'balanced' }), 'claude.effort')).toBeUndefined();
  });

  it('keeps the changed fields over a reload, shows every other field as loaded, and a save drops only what it sent', () => {
    const after = effectiveSettings(state({}, { ...running, workers: { parallel: 4 }, routing: { ...running.routing, max_fix_loops: 5 } }));
    const edits = { 'routing.ci_fix_loops': '7', 'budgets.api_usd_per_day': 'lots' } as const;
    const held = { ...heldTexts(after), ...edits };
    expect([held['routing.ci_fix_loops'], held['budgets.api_usd_per_day']]).toEqual(['7', 'lots']);
    expect([held['routing.max_fix_loops'], held['workers.parallel']]).toEqual(['5', '4']);
    // Typed again while the save was out: that field stays a draft.
    expect(editsAfterSave({ ...edits, 'routing.ci_fix_loops': '8' }, edits)).toEqual({ 'routing.ci_fix_loops': '8' });
    expect(editsAfterSave(edits, edits)).toEqual({});
  });

  it('counts edits across pages once, drops one edited back, and sends an emptied budget as null', () => {
    const view = state();
    const effective = effectiveSettings(view);
    const held = { ...heldTexts(effective), 'workers.parallel': '4', 'budgets.api_usd_per_task': '', 'routing.max_fix_loops': '3' };
    const reading = readForm(held, effective);
    const patch = settingsPatch(effective, reading.edited);
    expect(patch).toEqual({ workers: { parallel: 4 }, budgets: { api_usd_per_task: null } });
    expect(countSettings(patch)).toBe(2);
    expect(isEdited('routing.max_fix_loops', reading, effective)).toBe(false);
    expect(isEdited('workers.parallel', reading, effective)).toBe(true);
  });

  it('leaves a key that neither record holds out of the patch until its field is typed in', () => {
    const view = state({}, { preset: 'balanced' });
    const effective = effectiveSettings(view);
    const held = heldTexts(effective);
    expect(settingsPatch(effective, readForm(held, effective).edited)).toEqual({});
    const typed = readForm({ ...held, 'routing.ci_fix_loops': 'x' }, effective);
    expect([...typed.invalid]).toEqual(['routing.ci_fix_loops']);
    expect(isEdited('routing.ci_fix_loops', typed, effective)).toBe(true);
  });
});

describe('pages and search', () => {
  it('opens the Claude page without a page id or with an unknown one', () => {
    expect(pageById(undefined).id).toBe('claude');
    expect(pageById('nope').id).toBe('claude');
    expect(pageById('extensions').label).toBe('Extensions & MCP');
  });

  it.each([
    ['budget', ['Approvals & budgets', 'Per task', 'Per day']],
    ['MCP', ['Extensions & MCP']],
    ['login', ['Claude', 'Accounts']],
    ['fix loops', ['Presets & routing', 'Fix loops', 'CI fix loops']],
    ['   ', []],
    ['zebra', []],
  ])('searching %j finds %j', (query, labels) => {
    expect(searchSettings(query).map((result) => result.label)).toEqual(labels);
  });
});
