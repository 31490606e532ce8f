import { describe, expect, it } from 'vitest';
import type { ClaudeAccount, ClaudeAccountConfig, UsageWindow } from '../../../records';
import {
  accountBadge,
  accountName,
  accountWindowLine,
  claudeModeLabel,
  cleanSignInCode,
  loginState,
  loginSummary,
  poolBodies,
  presetNote,
  storedAccountConfigs,
} from './claude-model';
import { usageWindow } from '../../../store/testing/supervisor';
import { waitForRestart } from './wait-for-restart';
import { loginStatus } from '../testing/fixtures';

const status = loginStatus;

const window = (patch: Partial<UsageWindow>): UsageWindow =>
  ({ ...usageWindow('claude@work', 0), utilization: null, usageWindow: 'five_hour', ...patch }) as UsageWindow;

const account = (patch: Partial<ClaudeAccount>): ClaudeAccount => ({
  name: 'work',
  endpoint: 'claude@work',
  mode: 'api_key',
  model: 'claude-opus-5',
  enabled: true,
  headroomPercent: 40,
  status: 'active',
  window: null,
  running: 0,
  pinnedBy: [],
  apiKey: { source: 'vault', name: 'claude-account-work', stored: true, editable: true },
  loginInProgress: false,
  ...patch,
});

describe('login states', () => {
  it.each([
    [status({ loggedIn: true, email: 'a@b.c', subscriptionType: 'max' }), 'logged_in', 'Logged in as a@b.c (max).'],
    [status({ loggedIn: true }), 'logged_in', 'Logged in.'],
    [status({ lastLoginAt: '2026-12-01T00:00:00Z' }), 'expired', 'The login no longer works: log in again.'],
    [status({}), 'logged_out', 'Not logged in yet.'],
    [status({ mode: 'api_key' }), 'not_used', 'API-key mode: the key comes from the vault through the Gateway; no login needed.'],
    [status({ mode: 'off' }), 'not_used', 'Claude is off: local models do everything.'],
    [status({ mode: 'bedrock' }), 'not_used', 'Amazon Bedrock: credentials come from config.toml.'],
    [status({ mode: 'vertex' }), 'not_used', 'Vertex AI: credentials come from config.toml.'],
  ])('%o is %s', (given, state, summary) => {
    expect(loginState(given)).toBe(state);
    expect(loginSummary(given)).toBe(summary);
  });

  it('names the modes', () => {
    expect(['off', 'subscription', 'api_key', 'bedrock', 'vertex'].map(claudeModeLabel)).toEqual([
      'Off',
      'Subscription',
      'API key',
      'Amazon Bedrock',
      'Vertex AI',
    ]);
  });
});

describe('accounts', () => {
  it.each([
    [account({ status: 'pending' }), 'From next start'],
    [account({ status: 'removed' }), 'Removed at next start'],
    [account({ enabled: false }), 'Off'],
    [account({ apiKey: { source: 'vault', name: 'k', stored: false, editable: true }, window: window({ state: 'limited' }) }), 'Key missing'],
    [account({ window: window({ state: 'limited', reason: 'headroom' }) }), 'Your share used'],
    [account({ window: window({ state: 'limited', reason: 'limit' }) }), 'Limit reached'],
    [account({ running: 2 }), '2 working'],
    [account({}), 'Ready'],
  ])('badge of %#', (given, label) => {
    expect(accountBadge(given).label).toBe(label);
  });

  it('tells the window line from the utilisation and the right reset time', () => {
    expect(accountWindowLine(account({}))).toBeNull();
    expect(accountWindowLine(account({ window: window({}) }))).toBeNull();
    expect(accountWindowLine(account({ window: window({ utilization: 0.426 }) }))).toBe('43% of the window used');
    expect(accountWindowLine(account({ window: window({ state: 'limited', resetAt: '2026-12-17T10:00:00Z', usageResetAt: null }) }))).toMatch(
      /^resets \d/,
    );
  });

  it.each([
    [' My  Work ', 'my-work'],
    ['team_2', 'team_2'],
    ['default', null],
    ['-lead', null],
    ['x'.repeat(25), null],
    ['', null],
  ])('accountName(%j) = %s', (typed, name) => {
    expect(accountName(typed)).toBe(name);
  });

  it.each([
    ['  abc#def  ', 'abc#def'],
    ['', null],
    ['two\nlines', null],
    ['ab\rcd', null],
  ])('cleanSignInCode(%j) = %s', (typed, code) => {
    expect(cleanSignInCode(typed)).toBe(code);
  });

  // Saving the pool sends each further account as the settings file holds it: an account that
  // inherits the default model or the global headroom keeps inheriting them.
  const pool = [
    account({ name: 'default', mode: 'subscription', apiKey: null, model: 'claude-sonnet-5', headroomPercent: 60 }),
    account({}),
    account({ name: 'team', mode: 'subscription', apiKey: null, model: 'claude-sonnet-5', headroomPercent: 60, enabled: false }),
    account({ name: 'old', status: 'removed' }),
    account({ name: 'fromenv', apiKey: { source: 'env', name: 'TEAM_KEY', stored: true, editable: false } }),
  ];
  const stored: ClaudeAccountConfig[] = [
    { name: 'work', mode: 'api_key', model: 'claude-opus-5', headroom_percent: 40, api_key: { vault: 'claude-account-work' } },
    { name: 'team', mode: 'subscription', enabled: false },
    { name: 'fromenv', mode: 'api_key' },
  ];
  const configs = (() => {
    const found = storedAccountConfigs(pool, stored);
    if (!('configs' in found)) throw new Error('stored entries missing');
    return found.configs;
  })();
  it.each([
    [
      'switching one on',
      poolBodies.enable(configs, 'team', true),
      [stored[0], { name: 'team', mode: 'subscription', enabled: true }, { name: 'fromenv', mode: 'api_key' }],
    ],
    ['removing one', poolBodies.remove(configs, 'work'), [stored[1], stored[2]]],
    ['adding one', poolBodies.add(configs, { name: 'new', mode: 'subscription' }), [...stored, { name: 'new', mode: 'subscription' }]],
  ])('the save body when %s', (_what, body, accounts) => {
    expect(body).toEqual({ accounts, restart: true });
  });

  it('refuses to build a body when an account has no stored entry', () => {
    expect(storedAccountConfigs(pool, stored.slice(0, 2))).toEqual({ missing: 'fromenv' });
    expect(storedAccountConfigs(pool, undefined)).toEqual({ missing: 'work' });
    expect(storedAccountConfigs(pool.slice(0, 1), undefined)).toEqual({ configs: [] });
  });
});

describe('preset notes', () => {
  it.each([
    ['off', 'claude_only', 'warning', 'The Claude only preset needs Claude to write the code'],
    ['off', 'max_quality', 'warning', 'The Max quality preset needs Claude'],
    ['off', 'balanced', 'info', 'Claude is off, so the Balanced preset’s Claude steps are skipped'],
    ['subscription', 'offline', 'info', 'The Offline preset does not use Claude'],
    ['off', 'whatever', 'info', 'Claude is off, so the Balanced preset’s'],
  ])('next mode %s with %s', (mode, preset, tone, text) => {
    const note = presetNote(mode, preset);
    expect(note?.tone).toBe(tone);
    expect(note?.text.startsWith(text)).toBe(true);
  });

  it('says nothing when Claude is on and the preset uses it, or both are off', () => {
    expect(presetNote('api_key', 'balanced')).toBeNull();
    expect(presetNote('off', 'offline')).toBeNull();
  });
});

describe('waiting for a restart', () => {
  const answer = (restartRequired: boolean) => ({ restartRequired }) as never;
  it('polls until the Supervisor answers without a pending restart, and counts failures as no answer', async () => {
    const answers = [() => Promise.reject(new Error('down')), async () => answer(true), async () => answer(false)];
    let calls = 0;
    const api = { getClaude: () => answers[calls++]() };
    const result = await waitForRestart(api.getClaude, () => true, { pollMs: 1 });
    expect(result).toEqual({ restartRequired: false });
    expect(calls).toBe(3);
  });

  it('gives up at the deadline or once the panel is gone', async () => {
    let clock = 0;
    const api = { getClaude: async () => answer(true) };
    expect(await waitForRestart(api.getClaude, () => true, { pollMs: 1, deadlineMs: 50, now: () => (clock += 10) })).toBeNull();
    let calls = 0;
    const counting = { getClaude: async () => (calls++, answer(false)) };
    expect(await waitForRestart(counting.getClaude, () => false, { pollMs: 1 })).toBeNull();
    expect(calls).toBe(0);
  });
});
