import { describe, expect, test } from 'vitest';
import { ApiRoutes } from '../src/api';
import { expectSameVerdicts, refusal, type BodyCase } from './support/verdicts';
import { contractStandin, expectContractKept } from './support/contract';
import { waitFor } from './support/standin';

// The stand-in's settings, Claude, model, usage, secret, extension and roster routes against
// the console's own client and records: every route called, every answer and event held
// exactly to its record, and request bodies judged as the records judge them.

const COVERS = ['settings.js', 'claude.js', 'models.js', 'secrets.js', 'usage.js', 'extensions.js', 'roster.js'];

describe('the stand-in keeps the settings, models and extensions contract', () => {
  const contract = contractStandin({
    PELKROW_STANDIN_STEP_MS: '0',
    PELKROW_STANDIN_QUALIFY_MS: '200',
    PELKROW_STANDIN_RESTART_MS: '200',
    PELKROW_STANDIN_PROBE_WAIT_MS: '100',
    PELKROW_STANDIN_LOGIN_MS: '1500',
  });
  const { calls, streamed, streamErrors } = contract;

  test('settings: saved values wait for a restart where the Supervisor reads them only at start', async () => {
    const before = await contract.api.getSettings();
    expect(before.restartRequired).toBe(false);
    const saved = await contract.api.saveSettings({ workers: { parallel: 4 }, budgets: { api_usd_per_day: 2.5 }, preset: 'frugal' });
    expect(saved.saved).toEqual({
      workers: { parallel: 4 },
      budgets: { api_usd_per_day: 2.5 },
      preset: 'frugal',
      claude: {
        accounts: [{ name: 'work', mode: 'api_key', model: 'claude-opus-5', enabled: true, headroom_percent: 40, api_key: { vault: 'claude-account-work' } }],
        pool: 'failover',
      },
    });
    expect(saved.current.workers?.parallel).toBe(2);
    expect(saved.current.budgets?.api_usd_per_day).toBe(2.5);
    expect(saved.restartRequired).toBe(true);
    expect((await contract.api.getPreset()).preset).toBe('frugal');
    expect((await refusal(contract.api.saveSettings({ workers: { parallel: 4, slots: 2 } } as never))).message).toBe('workers.slots: unknown member');
    // A refused save changes nothing.
    expect(await contract.api.getSettings()).toEqual(saved);
  });

  test('Claude: a mode change restarts, a login completes with its code, keys go into the vault', async () => {
    const access = await contract.api.getClaude();
    expect(access.current.mode).toBe('subscription');
    expect((await refusal(contract.api.saveClaude({ mode: 'api_key', restart: true }))).status).toBe(409);
    expect((await contract.api.setClaudeApiKey('sk-ant-standin-key')).apiKey.stored).toBe(true);
    const saved = await contract.api.saveClaude({ mode: 'api_key', effort: 'high', restart: true });
    expect([saved.next.mode, saved.current.mode, saved.restartRequired]).toEqual(['api_key', 'subscription', true]);
    const restarted = await waitFor('the restart', async () => ((await contract.api.getClaude()).restartRequired ? undefined : contract.api.getClaude()));
    expect(restarted.current).toEqual({ mode: 'api_key', model: 'claude-sonnet-5', effort: 'high' });
    expect((await contract.api.claudeStatus()).mode).toBe('api_key');
    expect((await refusal(contract.api.startClaudeBrowserLogin())).status).toBe(409);
    expect((await refusal(contract.api.deleteClaudeApiKey())).status).toBe(409);
    await contract.api.saveClaude({ mode: 'subscription', restart: true });
    await waitFor('the restart back', async () => ((await contract.api.getClaude()).restartRequired ? undefined : true));
    expect((await contract.api.deleteClaudeApiKey()).apiKey.stored).toBe(false);

    const login = await contract.api.startClaudeBrowserLogin();
    expect(new URL(login.url).protocol).toBe('https:');
    expect((await refusal(contract.api.submitClaudeCode(login.id, 'a\nb'))).code).toBe('bad_request');
    const status = await contract.api.submitClaudeCode(login.id, 'code-from-page');
    expect(status).toMatchObject({ mode: 'subscription', loggedIn: true, email: 'you@example.com' });
    expect((await contract.api.claudeStatus()).loggedIn).toBe(true);
    expect((await contract.api.claudeLogout()).loggedIn).toBe(false);
    const cancelled = await contract.api.startClaudeBrowserLogin();
    expect(await contract.api.finishClaudeLogin(cancelled.id)).toEqual({ ok: true });
    // A login left open past its end is refused with a message, and gone.
    const late = await contract.api.startClaudeBrowserLogin();
    await new Promise((resolve) => setTimeout(resolve, 1600));
    expect((await refusal(contract.api.submitClaudeCode(late.id, 'code-from-page'))).message).toBe('This login has expired; start a new one');
    expect((await refusal(contract.api.submitClaudeCode(late.id, 'code-from-page'))).status).toBe(404);
  });

  test('accounts: saves replace the pool whole, keys and logins per account', async () => {
    const pool = await contract.api.getClaudeAccounts();
    expect(pool.accounts.map((a) => [a.name, a.model])).toEqual([
      ['default', 'claude-sonnet-5'],
      ['work', 'claude-opus-5'],
    ]);
    const added = await contract.api.saveClaudeAccounts({
      accounts: [
        { name: 'work', mode: 'api_key', enabled: false, model: 'claude-opus-5', headroom_percent: 40, api_key: { vault: 'claude-account-work' } },
        { name: 'team', mode: 'subscription' },
      ],
      pool: 'spread',
      restart: true,
    });
    expect(added.accounts.find((a) => a.name === 'team')?.status).toBe('pending');
    expect(added.pool).toEqual({ current: 'failover', next: 'spread' });
    await waitFor('the accounts restart', async () => ((await contract.api.getClaudeAccounts()).restartRequired ? undefined : true));
    const work = (await contract.api.getClaudeAccounts()).accounts.find((a) => a.name === 'work')!;
    expect([work.enabled, work.model, work.headroomPercent, work.apiKey?.stored]).toEqual([false, 'claude-opus-5', 40, true]);
    // The settings file keeps what was given; the running account resolves the rest, and follows
    // the default model when that changes.
    expect((await contract.api.getSettings()).saved.claude?.accounts?.[1]).toEqual({ name: 'team', mode: 'subscription' });
    const team = () => contract.api.getClaudeAccounts().then((answer) => answer.accounts.find((a) => a.name === 'team')!);
    expect([(await team()).model, (await team()).headroomPercent]).toEqual([(await contract.api.getClaude()).current.model, 60]);
    await contract.api.saveClaude({ model: 'claude-opus-5', restart: true });
    await waitFor('the model restart', async () => ((await contract.api.getClaude()).restartRequired ? undefined : true));
    expect((await team()).model).toBe('claude-opus-5');
    await contract.api.saveClaude({ model: 'claude-sonnet-5', restart: true });
    await waitFor('the model restart back', async () => ((await contract.api.getClaude()).restartRequired ? undefined : true));
    // The pool's entries can be saved through the settings too: one file holds them.
    const stored = (await contract.api.getSettings()).saved.claude?.accounts ?? [];
    const viaSettings = await contract.api.saveSettings({ claude: { accounts: [...stored].reverse() } });
    expect(viaSettings.saved.claude?.accounts?.map((a) => a.name)).toEqual(['team', 'work']);
    expect((await contract.api.getClaudeAccounts()).accounts.map((a) => a.name)).toEqual(['default', 'team', 'work']);
    expect((await contract.api.setClaudeAccountApiKey('work', 'sk-ant-work-two')).accounts.find((a) => a.name === 'work')?.apiKey?.stored).toBe(true);
    expect((await contract.api.deleteClaudeAccountApiKey('work')).accounts.find((a) => a.name === 'work')?.apiKey?.stored).toBe(false);
    expect((await contract.api.claudeAccountStatus('team')).loggedIn).toBe(false);
    const login = await contract.api.startClaudeAccountLogin('team');
    expect((await contract.api.submitClaudeAccountCode('team', login.id, 'team-code')).email).toBe('team@example.com');
    expect((await contract.api.claudeAccountLogout('team')).loggedIn).toBe(false);
    expect((await refusal(contract.api.startClaudeAccountLogin('work'))).status).toBe(409);
    expect((await refusal(contract.api.claudeAccountStatus('nobody'))).status).toBe(404);
  });

  test('models: detect, probe, add with a vault key, self-tests that finish, roles and the preset', async () => {
    expect((await contract.api.detectEndpoints()).endpoints.map((e) => e.kind)).toEqual(['ollama', 'lmstudio']);
    expect(await contract.api.probeEndpoint('http://never-answers.lan:8000/v1')).toEqual({
      ok: false,
      error: 'No answer from never-answers.lan:8000 within 10 seconds',
      endpoint: null,
    });
    const probe = await contract.api.probeEndpoint('http://192.168.1.20:8000/v1');
    expect(probe.endpoint?.kind).toBe('openai-compatible');
    expect(await contract.api.setSecret('endpoint-lab', 'sk-lab')).toMatchObject({ name: 'endpoint-lab' });
    expect((await contract.api.listSecrets()).secrets.map((s) => s.name)).toContain('endpoint-lab');
    expect((await refusal(contract.api.addEndpoint({ name: 'lab', url: 'http://192.168.1.20:8000/v1', auth: { vault: 'endpoint-missing' } }))).code).toBe('bad_request');
    const added = await contract.api.addEndpoint({
      name: 'lab',
      url: 'http://192.168.1.20:8000/v1',
      auth: { vault: 'endpoint-lab' },
      models: ['Qwen/Qwen3-Coder-30B-A3B-Instruct'],
      coder: 'Qwen/Qwen3-Coder-30B-A3B-Instruct',
    });
    expect(added.appended).toContain('auth = { vault = "endpoint-lab" }');
    expect(added.qualifications.map((q) => q.state)).toEqual(['running']);
    expect((await refusal(contract.api.addEndpoint({ name: 'lab', url: 'http://192.168.1.20:8000/v1' }))).status).toBe(409);
    const qualified = await waitFor('the self-test to finish', () =>
      streamed.find((event) => event.type === 'endpoint.qualified' && event.data.qualification.id === added.qualifications[0]!.id),
    );
    expect(qualified.type === 'endpoint.qualified' && qualified.data.qualification.state).toBe('succeeded');
    expect((await contract.api.qualifyModel('lab:other')).state).toBe('running');
    expect((await refusal(contract.api.qualifyModel('nowhere:model'))).status).toBe(404);
    expect(await contract.api.deleteSecret('endpoint-lab')).toEqual({ ok: true });

    expect((await contract.api.setPreset('offline')).preset).toBe('offline');
    const roles = await contract.api.listRoles();
    expect(roles.preset).toBe('offline');
    expect(roles.roles.find((r) => r.role === 'coder')?.primary).toBe('lab:Qwen/Qwen3-Coder-30B-A3B-Instruct');
  });

  test('usage: one entry per day that had steps, totals that add up', async () => {
    const usage = await contract.api.getUsage(30);
    expect(usage.days.length).toBeGreaterThan(15);
    expect(new Set(usage.total.models.map((m) => m.model)).size).toBeGreaterThanOrEqual(7);
    const cost = usage.days.reduce((sum, day) => sum + day.totals.costUsd, 0);
    expect(usage.total.totals.costUsd).toBeCloseTo(cost, 4);
    expect(Date.parse(usage.since)).toBeLessThanOrEqual(Date.parse(`${usage.days[0]!.date}T00:00:00Z`));
    expect((await contract.api.getUsage()).days.length).toBeLessThanOrEqual(7);
    expect((await refusal(contract.api.call(ApiRoutes.getUsage, { query: { days: '0' } }))).code).toBe('bad_request');
  });

  test('extensions: an install waits for approval, updates ask again, MCP servers by origin', async () => {
    expect((await refusal(contract.api.installExtension({ spec: 'nonsense' }))).message).toMatch(/is not an install spec/);
    const install = await contract.api.installExtension({ spec: 'npm:@acme/lint-kit@1.0.0' });
    expect(install.extension).toBeNull();
    expect((await contract.api.listExtensions()).extensions.map((e) => e.extensionId)).not.toContain('@acme/lint-kit');
    const installed = await contract.api.approveExtension(install.pending!.id);
    expect(installed.permissions).toEqual(install.pending!.requested);
    const slack = await contract.api.installExtension({ spec: 'builtin:slack' });
    expect(await contract.api.rejectExtension(slack.pending!.id)).toEqual({ ok: true });
    const update = await contract.api.updateExtension('@acme/lint-kit');
    expect(update.pending).toMatchObject({ replaces: '1.0.0', version: '1.1.0' });
    expect(update.pending!.added.network).toHaveLength(1);
    const off = await contract.api.setExtensionEnabled('@acme/tracker-tools', { scope: 'repo', name: 'standin/demo', enabled: true });
    expect(off.enablement.repos).toEqual({ 'standin/demo': true });
    expect(await contract.api.removeExtension('@acme/lint-kit')).toEqual({ ok: true });
    const servers = (await contract.api.listMcpServers()).servers;
    expect(servers.map((s) => [s.name, s.origin])).toEqual([
      ['tracker', 'extension'],
      ['docs-search', 'pelkrow'],
      ['db', 'mcp.json'],
    ]);
    expect((await refusal(contract.api.removeMcpServer('tracker'))).status).toBe(409);
    expect(await contract.api.removeMcpServer('docs-search')).toEqual({ ok: true });
    expect((await contract.api.listMcpServers('standin/demo')).servers.map((s) => s.name)).toEqual(['tracker', 'db']);
  });

  test('named workers: create, change with what is given, remove', async () => {
    const created = await contract.api.createNamedWorker({ name: 'Fixer', type: 'coder', models: { coder: { primary: 'claude@work', fallback: [] } } });
    expect(created.avatar).toEqual({ glyph: 'C', color: null });
    const renamed = await contract.api.updateNamedWorker(created.id, { name: 'Fixer Two', avatar: { glyph: 'F', color: 'green' } });
    expect(renamed).toMatchObject({ name: 'Fixer Two', models: created.models });
    // An update without an avatar keeps the stored one.
    expect((await contract.api.updateNamedWorker(created.id, { paused: true })).avatar).toEqual({ glyph: 'F', color: 'green' });
    expect((await refusal(contract.api.createNamedWorker({ name: 'Fixer two', type: 'coder' }))).status).toBe(409);
    expect(await contract.api.deleteNamedWorker(created.id)).toEqual({ ok: true });
    expect((await contract.api.listRoster()).workers.map((w) => w.name)).toEqual(['Ada']);
  });

  test('takes exactly the request bodies the records accept', async () => {
    const cases: BodyCase[] = [
      ['settings: workers 32', ApiRoutes.saveSettings, {}, { workers: { parallel: 32 } }],
      ['settings: workers 0', ApiRoutes.saveSettings, {}, { workers: { parallel: 0 } }],
      ['settings: budget null', ApiRoutes.saveSettings, {}, { budgets: { api_usd_per_task: null } }],
      ['settings: budget -1', ApiRoutes.saveSettings, {}, { budgets: { api_usd_per_task: -1 } }],
      ['settings: a text budget', ApiRoutes.saveSettings, {}, { budgets: { api_usd_per_day: '3' } }],
      ['settings: an unknown group', ApiRoutes.saveSettings, {}, { theme: 'dark' }],
      ['settings: merge on its own', ApiRoutes.saveSettings, {}, { approvals: { merge_pr: 'auto' } }],
      ['settings: merge sometimes', ApiRoutes.saveSettings, {}, { approvals: { merge_pr: 'sometimes' } }],
      ['settings: headroom 101', ApiRoutes.saveSettings, {}, { claude: { headroom_percent: 101 } }],
      ['settings: an account named default', ApiRoutes.saveSettings, {}, { claude: { accounts: [{ name: 'default', mode: 'api_key' }] } }],
      ['claude: effort null', ApiRoutes.saveClaude, {}, { effort: null }],
      ['claude: a model with a blank inside', ApiRoutes.saveClaude, {}, { model: 'claude sonnet' }],
      ['claude: bedrock', ApiRoutes.saveClaude, {}, { mode: 'bedrock' }],
      ['accounts: a bare account', ApiRoutes.saveClaudeAccounts, {}, { accounts: [{ name: 'ops', mode: 'subscription' }] }],
      ['accounts: an upper-case name', ApiRoutes.saveClaudeAccounts, {}, { accounts: [{ name: 'Ops', mode: 'subscription' }] }],
      ['accounts: an extra member', ApiRoutes.saveClaudeAccounts, {}, { accounts: [{ name: 'ops', mode: 'subscription', team: 1 }] }],
      ['accounts: a bad pool', ApiRoutes.saveClaudeAccounts, {}, { pool: 'random' }],
      ['key: seven characters', ApiRoutes.setClaudeApiKey, {}, { key: 'sk-1234' }],
      ['key: a blank inside', ApiRoutes.setClaudeApiKey, {}, { key: 'sk-ant 12345678' }],
      ['endpoint: a blank in the name', ApiRoutes.addEndpoint, {}, { name: 'my lab', url: 'http://10.1.1.1:8000/v1' }],
      ['endpoint: not a URL', ApiRoutes.addEndpoint, {}, { name: 'lab2', url: 'lab' }],
      ['endpoint: an unknown style', ApiRoutes.addEndpoint, {}, { name: 'lab3', url: 'http://10.1.1.1:8000/v1', style: 'grpc' }],
      ['worker: a route without a colon', ApiRoutes.createNamedWorker, {}, { name: 'R', type: 'coder', models: { coder: { primary: 'gpt5' } } }],
      ['worker: an unknown role', ApiRoutes.createNamedWorker, {}, { name: 'S', type: 'coder', models: { boss: { primary: 'claude' } } }],
      ['worker: a long glyph', ApiRoutes.createNamedWorker, {}, { name: 'T', type: 'coder', avatar: { glyph: 'ABCDE' } }],
      ['worker: a slash in the name', ApiRoutes.createNamedWorker, {}, { name: 'a/b', type: 'coder' }],
      ['extension: an empty spec', ApiRoutes.installExtension, {}, { spec: '  ' }],
    ];
    await expectSameVerdicts(contract.api, cases);
  });

  test('every route of these modules was called, every answer and event holds exactly its record', async () => {
    await expectContractKept(calls, COVERS);
    expect(streamErrors).toEqual([]);
    const types = new Set(streamed.map((event) => event.type));
    for (const type of ['preset.changed', 'endpoint.health', 'endpoint.qualified', 'extension.changed', 'roster.changed']) {
      expect(types, type).toContain(type);
    }
  });
});
