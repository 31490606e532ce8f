import { describe, expect, test } from 'vitest';
import type { ClaudeLoginStatus, ClaudeSettings, Device, SettingsState } from '../../records';
import {
  SETUP_STEP_IDS,
  completeSetupStep,
  countSetupDone,
  goToSetupStep,
  newSetupProgress,
  readSetupProgress,
  setupFinished,
  shouldOfferSetup,
  type SetupProgress,
  type SetupStepId,
} from '../../shared';
import { checksLine, claudeStepReady, followRepoName, gitHostPlan, newPairedDevice, setupSteps, type GitHostForm } from './setup-model';
import { presetStart } from './preset-step';

const withSteps = (current: SetupStepId, done: readonly SetupStepId[]): SetupProgress => {
  const progress = newSetupProgress();
  for (const id of done) progress.steps[id] = 'done';
  return { ...progress, current };
};

describe('the wizard’s steps', () => {
  test('eight steps in order, the ids of the stored progress', () => {
    expect(setupSteps.map((s) => s.id)).toEqual([...SETUP_STEP_IDS]);
    expect(setupSteps.map((s) => s.title)).toEqual(['System checks', 'Sandbox image', 'Claude', 'Model endpoint', 'Git host', 'Preset', 'Phone', 'Demo task']);
  });

  test.each([
    ['step 1 done goes to step 2', withSteps('checks', []), 'done', 'image'],
    ['step 2 with 3 to 8 done goes on to step 3', withSteps('image', ['claude', 'endpoint', 'git', 'preset', 'phone', 'demo']), 'done', 'claude'],
    ['a later step still to do is found past done ones', withSteps('checks', ['image', 'claude']), 'skipped', 'endpoint'],
    ['the last step stays current', withSteps('demo', []), 'done', 'demo'],
    ['skipping the last step keeps it current too', withSteps('demo', []), 'skipped', 'demo'],
  ] as const)('%s', (_, progress, status, next) => {
    const after = completeSetupStep(progress, status);
    expect(after.current).toBe(next);
    expect(after.steps[progress.current]).toBe(status);
  });

  test('going to a step changes only the current one; counts and the finish', () => {
    const progress = withSteps('checks', ['git']);
    expect(goToSetupStep(progress, 'phone')).toEqual({ ...progress, current: 'phone' });
    expect(countSetupDone(completeSetupStep(progress, 'skipped'))).toBe(2);
    let all = newSetupProgress();
    for (let i = 0; i < 8; i++) all = completeSetupStep(all, i % 2 === 0 ? 'done' : 'skipped');
    expect(setupFinished(all)).toBe(true);
    expect(shouldOfferSetup(0, all)).toBe(false);
    expect(shouldOfferSetup(0, newSetupProgress())).toBe(true);
    expect(shouldOfferSetup(1, newSetupProgress())).toBe(false);
    expect(shouldOfferSetup(0, { ...newSetupProgress(), dismissed: true })).toBe(false);
  });

  test('stored progress is repaired field by field', () => {
    const read = readSetupProgress(JSON.stringify({ current: 'nowhere', steps: { git: 'done', phone: 'maybe' }, dismissed: 'yes', demoTaskId: 7 }));
    expect(read.current).toBe('checks');
    expect(Object.entries(read.steps).filter(([, s]) => s !== 'todo')).toEqual([['git', 'done']]);
    expect(read.dismissed).toBe(false);
    expect(read.demoTaskId).toBeNull();
    expect(readSetupProgress('{broken')).toEqual(newSetupProgress());
  });

  test('check counts', () => {
    expect(checksLine([{ status: 'ok' }, { status: 'warn' }, { status: 'fail' }, { status: 'fail' }])).toBe('1 ok, 1 warning, 2 problems');
    expect(checksLine([])).toBe('0 ok, 0 warnings, 0 problems');
  });
});

describe('the Claude step is ready', () => {
  const access = (next: string, current: string, stored = false) =>
    ({ next: { mode: next }, current: { mode: current }, apiKey: { stored } }) as unknown as ClaudeSettings;
  const status = (loggedIn: boolean) => ({ loggedIn }) as ClaudeLoginStatus;
  test.each([
    ['without access', null, null, false],
    ['off', access('off', 'subscription'), null, true],
    ['an API key stored', access('api_key', 'off', true), null, true],
    ['an API key missing', access('api_key', 'off', false), null, false],
    ['a subscription running and logged in', access('subscription', 'subscription'), status(true), true],
    ['a subscription not yet running', access('subscription', 'off'), status(true), false],
    ['a subscription logged out', access('subscription', 'subscription'), status(false), false],
    ['bedrock', access('bedrock', 'bedrock'), status(true), false],
  ])('%s', (_, a, s, ready) => expect(claudeStepReady(a, s)).toBe(ready));
});

describe('the Git host request', () => {
  const form = (fields: Partial<GitHostForm> = {}): GitHostForm => ({
    host: 'github',
    token: ' ghp_secret ',
    repo: ' acme/web ',
    path: ' /home/me/web ',
    name: 'web',
    apiUrl: '',
    ...fields,
  });

  test('a good form gives the secret name, the trimmed token and the request', () => {
    expect(gitHostPlan(form())).toEqual({
      ok: true,
      secret: 'github-token',
      token: 'ghp_secret',
      request: { host: 'github', tokenSecret: 'github-token', repo: { name: 'web', path: '/home/me/web', remote: 'acme/web' } },
    });
    expect(gitHostPlan(form({ host: 'gitlab', apiUrl: ' https://git.acme.example/api/v4 ' }))).toMatchObject({
      ok: true,
      secret: 'gitlab-token',
      request: { apiUrl: 'https://git.acme.example/api/v4' },
    });
  });

  test.each([
    ['a blank token', { token: '  ' }, 'Paste a token.'],
    ['a line break in the checkout path', { path: '/home/me/web\n[evil]' }, 'Local checkout: control characters'],
    ['a tab in the repository', { repo: 'acme/\tweb' }, 'Repository: control characters'],
    ['a repository that is not owner/name', { repo: 'web' }, 'Repository: must look like "owner/name"'],
    ['a name with a space', { name: 'my web' }, 'Name in Pelkrow: letters, digits'],
    ['an API URL that is not one', { apiUrl: 'api.github.com' }, 'API URL:'],
  ])('refuses %s before anything is stored', (_, fields, message) => {
    const plan = gitHostPlan(form(fields));
    expect(plan.ok).toBe(false);
    expect(!plan.ok && plan.error).toContain(message);
  });

  test.each([
    ['', '', 'acme/web', 'web'],
    ['web', 'acme/web', 'acme/web2', 'web2'],
    ['site', 'acme/web', 'acme/web2', 'site'],
    ['', '', 'group/sub/project/', 'project'],
  ])('name %j after %j becomes %j with %j', (name, before, after, expected) => {
    expect(followRepoName(name, before, after)).toBe(expected);
  });
});

describe('the paired phone', () => {
  const device = (id: string, revokedAt: string | null = null) => ({ id, revokedAt }) as Device;
  test('is the first live device that was not there when watching began', () => {
    const known = new Set(['old']);
    expect(newPairedDevice(known, [device('old')])).toBeUndefined();
    expect(newPairedDevice(known, [device('old'), device('gone', '2026-01-01T00:00:00Z'), device('new')])?.id).toBe('new');
  });
});

describe('the preset step’s headroom', () => {
  const settings = (headroom: unknown) =>
    ({ current: { preset: 'balanced', claude: { headroom_percent: headroom } }, saved: {}, restartRequired: false }) as unknown as SettingsState;

  // The slider moves in steps of 5 from 10: a stored value off that scale is shown and saved on it.
  test.each([
    [62, 60],
    [63, 65],
    [60, 60],
    [3, 10],
    [100, 100],
    ['lots', 60],
  ])('stored %s starts at %s', (stored, shown) => {
    expect(presetStart(settings(stored)).headroom).toBe(shown);
  });
});
