import { describe, expect, it } from 'vitest';
import { noPermissions } from '../../../records';
import { contributesLine, enablementLine, notifierExtensions, pendingTitle, permissionLines } from './extension-model';
import { validateNamedWorker, workerValues, type WorkerFormValues } from '../workers/worker-model';
import { safeHref } from '../../../shared/safe-href';

describe('extensions in words', () => {
  it('lists permissions in order, or says there are none', () => {
    expect(permissionLines(noPermissions())).toEqual(['Nothing beyond its own files']);
    expect(
      permissionLines({
        network: ['api.example.com'],
        files: { read: ['~/a'], write: ['/tmp/b'] },
        secrets: ['token'],
        supervisorApis: ['tasks.read'],
      }),
    ).toEqual(['Reach api.example.com', 'Read files: ~/a', 'Write files: /tmp/b', 'Read the vault secret token', 'Use the Supervisor API tasks.read']);
  });

  const none = { points: ['tool' as const, 'hook' as const], mcpServers: [], skills: 0, commands: 0, agents: 0, hooks: false, code: [] };
  it.each([
    [none, 'tool, hook'],
    [{ ...none, mcpServers: ['a', 'b'], skills: 1, agents: 3, hooks: true }, 'MCP servers a, b; 1 skill folder; 3 subagent folders; hooks'],
    [{ ...none, commands: 2, code: [{ point: 'notifier' as const, placement: 'supervisor' as const }] }, '2 command folders; notifier code (runs in the supervisor)'],
  ])('contributes %#', (contributes, line) => {
    expect(contributesLine(contributes)).toBe(line);
  });

  it.each([
    [{ global: true, repos: {}, guests: {} }, 'On everywhere'],
    [{ global: true, repos: { 'a/b': false, 'c/d': true }, guests: {} }, 'On everywhere but a/b'],
    [{ global: false, repos: { 'a/b': true, 'c/d': true }, guests: {} }, 'On in a/b, c/d'],
    [{ global: false, repos: { 'a/b': false }, guests: {} }, 'Off'],
  ])('enablement %#', (enablement, line) => {
    expect(enablementLine({ enablement })).toBe(line);
  });

  it('titles installs and updates', () => {
    expect(pendingTitle({ displayName: null, extensionId: '@x/y', replaces: null, version: '1.0.0' })).toBe('Install @x/y 1.0.0');
    expect(pendingTitle({ displayName: 'Y', extensionId: '@x/y', replaces: '1.0.0', version: '1.1.0' })).toBe('Update Y 1.0.0 → 1.1.0');
    expect(notifierExtensions.map((n) => `${n.id} ${n.spec} ${n.secret}`)).toEqual([
      '@pelkrow/notify-slack builtin:slack slack_webhook_url',
      '@pelkrow/notify-discord builtin:discord discord_webhook_url',
      '@pelkrow/notify-teams builtin:teams teams_webhook_url',
      '@pelkrow/notify-ntfy builtin:ntfy ntfy_url',
    ]);
  });

  it.each([
    ['https://claude.ai/oauth?x=1', 'https://claude.ai/oauth?x=1'],
    ['http://127.0.0.1:8000/', 'http://127.0.0.1:8000/'],
    ['javascript:alert(1)', null],
    ['data:text/html,hi', null],
    ['file:///etc/passwd', null],
    ['not a url', null],
    ['', null],
  ])('links %s only when it is a web address', (url, href) => {
    expect(safeHref(url)).toBe(href);
  });
});

describe('named workers', () => {
  const values = (patch: Partial<WorkerFormValues>): WorkerFormValues => ({
    name: ' Fixer ',
    type: 'coder',
    glyph: '',
    colour: null,
    projects: [],
    instructions: '  Be brief.  ',
    paused: false,
    models: {},
    ...patch,
  });

  it.each([
    [{ name: '  ' }, { name: 'Give the worker a name' }],
    [{ name: 'x'.repeat(41) }, { name: 'At most 40 characters' }],
    [{ type: '' }, { type: 'Pick what kind of worker it is' }],
    [{ models: { coder: { primary: 'gpt5', fallback: '' } } }, { 'models.coder': '"gpt5" should look like endpoint:model, claude or claude@account' }],
    [{ models: { tester: { primary: 'local:a', fallback: 'claude@Work' } } }, { 'models.tester': '"claude@Work" should look like endpoint:model, claude or claude@account' }],
  ])('refuses %o', (patch, errors) => {
    expect(validateNamedWorker(values(patch))).toEqual({ errors });
  });

  it('builds the request: routes split at commas, empty entries dropped, no avatar without a glyph', () => {
    const result = validateNamedWorker(
      values({ models: { coder: { primary: ' local:qwen ', fallback: ' , claude@work:opus , ,' }, planner: { primary: '', fallback: 'x' } } }),
    );
    expect(result).toEqual({
      request: {
        name: 'Fixer',
        type: 'coder',
        models: { coder: { primary: 'local:qwen', fallback: ['claude@work:opus'] } },
        projects: [],
        instructions: 'Be brief.',
        paused: false,
      },
    });
    const withGlyph = validateNamedWorker(values({ glyph: ' F ', colour: 'green' }));
    expect('request' in withGlyph && withGlyph.request.avatar).toEqual({ glyph: 'F', color: 'green' });
  });

  const worker = {
    id: 'w1',
    name: 'Ada',
    type: 'coder',
    avatar: { glyph: 'A', color: 'blue' as const },
    models: { coder: { primary: 'local:a', fallback: ['claude', 'local:b'] } },
    projects: ['x/y'],
    instructions: '',
    paused: false,
    createdAt: '2026-12-17T00:00:00Z',
    updatedAt: '2026-12-17T00:00:00Z',
    running: [] as string[],
    problem: null as string | null,
  };
  it('reads a worker back into the form', () => {
    expect(workerValues(worker).models).toEqual({ coder: { primary: 'local:a', fallback: 'claude, local:b' } });
  });
});
