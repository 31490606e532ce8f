import { describe, expect, it } from 'vitest';
import {
  contributedPoints,
  ExtensionManifest,
  ExtensionPath,
  ExtensionPermissions,
  ExtensionSource,
  ExtensionSwitch,
} from './extensions';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('/')}: ${i.message}`);

const manifest = {
  id: '@acme/notes',
  version: '1.0.0',
  pelkrow: '^0.1',
  points: ['tool'],
  entry: { tool: 'dist/tool.js' },
};

describe('ExtensionManifest', () => {
  it('fills empty permissions and accepts a minimal manifest', () => {
    expect(ExtensionManifest.parse(manifest).permissions).toEqual({
      network: [],
      files: { read: [], write: [] },
      secrets: [],
      supervisorApis: [],
    });
  });

  it.each([
    [
      'contributed skills without the playbook point',
      { points: ['tool'], entry: { tool: 'a.js' }, contributes: { skills: ['skills/a'] } },
      ['contributes/skills: contributes skills, so it must declare the "playbook" point'],
    ],
    [
      'a contribution covers its point without an entry',
      { points: ['playbook'], entry: {}, contributes: { skills: ['skills/a'] } },
      [],
    ],
    [
      'a declared point without an entry',
      { points: ['tool', 'notifier'], entry: { tool: 'a.js' } },
      ['entry/notifier: missing entry for declared point "notifier"'],
    ],
    [
      'an entry for an undeclared point',
      { points: ['tool'], entry: { tool: 'a.js', deployer: 'd.js' } },
      ['entry/deployer: entry given for undeclared point "deployer"'],
    ],
    [
      'all three rules, in order',
      { points: ['notifier'], entry: { hook: 'h.js' }, contributes: { mcpServers: { db: { command: 'db' } }, commands: [] } },
      [
        'contributes/mcpServers: contributes mcpServers, so it must declare the "tool" point',
        'entry/notifier: missing entry for declared point "notifier"',
        'entry/hook: entry given for undeclared point "hook"',
      ],
    ],
    ['an id in upper case', { id: 'Notes' }, ['id: must be an npm-style package name']],
    ['a version with a leading zero', { version: '1.02.0' }, ['version: must be a semver version']],
    ['an invalid range', { pelkrow: '~>0.1' }, ['pelkrow: must be a semver range']],
    ['an unnamed member', { main: 'x' }, [': Unrecognized key: "main"']],
    ['an entry outside the extension', { entry: { tool: '../x.js' } }, ['entry/tool: must be a relative path inside the extension']],
    ['a contributed server with a bad name', { contributes: { mcpServers: { 'my db': { command: 'db' } } } }, ['contributes/mcpServers/my db: letters, digits, ".", "_" and "-" only']],
  ])('%s', (_, change, expected) => {
    expect(issues(ExtensionManifest.safeParse({ ...manifest, ...change }))).toEqual(expected);
  });

  it('refuses an empty point list and a key that is not a point', () => {
    expect(ExtensionManifest.safeParse({ ...manifest, points: [], entry: {} }).success).toBe(false);
    expect(ExtensionManifest.safeParse({ ...manifest, entry: { tool: 'a.js', widget: 'w.js' } }).success).toBe(false);
  });
});

describe('contributedPoints', () => {
  it('names the point each non-empty contribution needs', () => {
    expect(contributedPoints({ mcpServers: {}, skills: [], hooks: 'hooks.json' })).toEqual({ hooks: 'hook' });
    expect(contributedPoints({ mcpServers: { a: { command: 'a', args: [], env: {} } }, agents: ['x'], commands: ['y'] })).toEqual({
      mcpServers: 'tool',
      agents: 'playbook',
      commands: 'playbook',
    });
    expect(contributedPoints({})).toEqual({});
  });
});

describe('ExtensionPath', () => {
  it.each([
    ['a/b.md', true],
    ['x..y/z', true],
    ['../x', false],
    ['a/../b', false],
    ['a\\..\\b', false],
    ['a/..', false],
    ['/abs', false],
    ['', false],
  ])('%s -> %s', (path, ok) => {
    expect(ExtensionPath.safeParse(path).success).toBe(ok);
  });
});

describe('ExtensionPermissions', () => {
  it.each([
    ['db.local:5432', true],
    ['*.local', true],
    ['api.example.com', true],
    ['Api.example.com', false],
    ['http://x', false],
    ['-bad.com', false],
    ['*.', false],
  ])('network %s -> %s', (host, ok) => {
    const result = ExtensionPermissions.safeParse({ network: [host] });
    expect(result.success).toBe(ok);
    if (!ok) expect(issues(result)).toEqual(['network/0: must be a lowercase host, host:port or *.domain']);
  });

  it('is closed, the file lists too', () => {
    expect(ExtensionPermissions.safeParse({ shell: true }).success).toBe(false);
    expect(ExtensionPermissions.safeParse({ files: { read: [], exec: [] } }).success).toBe(false);
    expect(ExtensionPermissions.parse({ files: { read: ['docs'] } }).files).toEqual({ read: ['docs'], write: [] });
  });
});

describe('ExtensionSource and ExtensionSwitch', () => {
  it.each([
    [{ kind: 'git', url: 'https://x/y.git', ref: null }, true],
    [{ kind: 'npm', name: 'a', version: '' }, false],
    [{ kind: 'zip', path: 'x' }, false],
    [{ path: 'x' }, false],
  ])('source %j -> %s', (source, ok) => {
    expect(ExtensionSource.safeParse(source).success).toBe(ok);
  });

  it.each([
    [{ scope: 'global', enabled: true }, []],
    [{ scope: 'repo', name: 'shell', enabled: false }, []],
    [{ scope: 'repo', enabled: true }, ['name: repo and guest scopes need a name']],
    [{ scope: 'guest', enabled: true }, ['name: repo and guest scopes need a name']],
  ])('switch %j', (body, expected) => {
    expect(issues(ExtensionSwitch.safeParse(body))).toEqual(expected);
  });
});
