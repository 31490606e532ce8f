/// <reference types="node" />
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { PlaybookName } from './playbooks';
import { ModelChoice, ModelRoute, NamedWorkerRequest, NamedWorkerUpdate, RoleModels, WorkerName, WorkerTakes } from './roster';
import { Settings } from './settings';
import { SlotParam } from './workers';

const messagesOf = (result: { error?: { issues: { message: string }[] } }) =>
  (result.error?.issues ?? []).map((issue) => issue.message);

const ROUTE_MESSAGE = 'must be "endpoint:model", "claude", "claude:<model>" or "claude@<account>"';

describe('ModelRoute', () => {
  it.each(['claude', 'claude:opus', 'claude@work', 'claude@work:m1', 'local:qwen', 'local:qwen:7b', ' local:qwen '])(
    'accepts %j',
    (text) => {
      expect(ModelRoute.parse(text)).toBe(text.trim());
    },
  );

  it.each(['claude@Work', ':model', 'endpoint:', 'a b:c', 'qwen', 'claude@', ''])('refuses %j', (text) => {
    expect(messagesOf(ModelRoute.safeParse(text))).toEqual([ROUTE_MESSAGE]);
  });
});

describe('RoleModels and ModelChoice', () => {
  it('takes any subset of the roles and refuses other keys', () => {
    expect(RoleModels.parse({})).toEqual({});
    expect(RoleModels.parse({ coder: { primary: 'local:qwen' } })).toEqual({
      coder: { primary: 'local:qwen', fallback: [] },
    });
    expect(RoleModels.safeParse({ reviewer: { primary: 'claude' } }).success).toBe(false);
  });

  it('allows at most eight fallbacks', () => {
    expect(ModelChoice.safeParse({ primary: 'claude', fallback: Array(8).fill('local:q') }).success).toBe(true);
    expect(ModelChoice.safeParse({ primary: 'claude', fallback: Array(9).fill('local:q') }).success).toBe(false);
  });
});

describe('worker names and requests', () => {
  it('trims a name before its pattern and refuses a slash', () => {
    expect(WorkerName.parse('  Ada ')).toBe('Ada');
    expect(messagesOf(WorkerName.safeParse('ops/ada'))).toEqual(['no "/" and no leading space']);
  });

  it('fills the request defaults', () => {
    expect(NamedWorkerRequest.parse({ name: 'Ada', type: 'coder' })).toEqual({
      name: 'Ada',
      type: 'coder',
      models: {},
      projects: [],
      instructions: '',
      paused: false,
    });
  });

  it('an update names only what changes', () => {
    expect(NamedWorkerUpdate.parse({ paused: true })).toEqual({ paused: true });
    expect(NamedWorkerUpdate.parse({ instructions: '  be brief ', projects: [' shell '] })).toEqual({
      instructions: 'be brief',
      projects: ['shell'],
    });
    expect(NamedWorkerUpdate.safeParse({ projects: ['  '] }).success).toBe(false);
  });

  it.each([
    ['code', true],
    ['playbook:triage-bugs', true],
    ['playbook:', false],
    ['playbook:Triage', false],
    ['cooking', false],
  ])('WorkerTakes %j -> %s', (text, accepted) => {
    expect(WorkerTakes.safeParse(text).success).toBe(accepted);
  });

  it('PlaybookName has its message', () => {
    expect(messagesOf(PlaybookName.safeParse('Triage'))).toEqual(['lowercase letters, digits and "-"']);
  });
});

describe('Settings', () => {
  it('accepts an empty object and any subset of keys', () => {
    expect(Settings.parse({})).toEqual({});
    const partial = { claude: { effort: null, pool: 'spread' }, budgets: { api_usd_per_day: 5 } };
    expect(Settings.parse(partial)).toEqual(partial);
  });

  it.each([
    [{ theme: 'dark' }],
    [{ workers: { parallel: 2, burst: 4 } }],
    [{ claude: { api_key: { vault: 'claude', env: 'X' } } }],
    [{ claude: { accounts: [{ name: 'work', mode: 'subscription', colour: 'red' }] } }],
    [{ workers: { parallel: 33 } }],
    [{ routing: { max_fix_loops: 11 } }],
  ])('refuses %j', (settings) => {
    expect(Settings.safeParse(settings).success).toBe(false);
  });
});

describe('SlotParam', () => {
  it.each([
    ['7', 7],
    ['32', 32],
  ])('coerces %j', (text, slot) => {
    expect(SlotParam.parse({ slot: text })).toEqual({ slot });
  });

  it.each(['0', '33', '1.5', 'x', ''])('refuses %j', (text) => {
    expect(SlotParam.safeParse({ slot: text }).success).toBe(false);
  });
});
