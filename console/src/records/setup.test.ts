import { describe, expect, it } from 'vitest';
import { GitHostRequest, SystemChecks } from './setup';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

const request = {
  host: 'github',
  tokenSecret: 'github.token',
  repo: { name: 'shell', path: '/src/shell', remote: 'acme/shell' },
};

describe('GitHostRequest', () => {
  it.each([
    [{}, []],
    [{ repo: { ...request.repo, remote: 'group/sub/name' } }, []],
    [{ repo: { ...request.repo, remote: 'name' } }, ['repo.remote: must look like "owner/name"']],
    [{ repo: { ...request.repo, remote: 'owner/' } }, ['repo.remote: must look like "owner/name"']],
    [{ repo: { ...request.repo, name: 'my shell' } }, ['repo.name: letters, digits, ".", "_" and "-" only']],
    [{ repo: { ...request.repo, name: 'x'.repeat(65) } }, ['repo.name: Too big: expected string to have <=64 characters']],
    [{ repo: { ...request.repo, path: '' } }, ['repo.path: Too small: expected string to have >=1 characters']],
    [{ host: 'bitbucket' }, ['host: Invalid option: expected one of "github"|"gitlab"']],
    [{ tokenSecret: 'GitHub' }, ['tokenSecret: Invalid string: must match pattern /^[a-z0-9][a-z0-9_.-]{0,63}$/']],
    [{ apiUrl: 'https://gitlab.example.com/api/v4' }, []],
  ])('%j', (change, expected) => {
    expect(issues(GitHostRequest.safeParse({ ...request, ...change }))).toEqual(expected);
  });
});

describe('SystemChecks', () => {
  it('leaves out an action that is not given and refuses an unknown one', () => {
    const check = { id: 'wsl', title: 'WSL 2', status: 'warn', detail: 'off', fix: null };
    const parsed = SystemChecks.parse({ checks: [check], checkedAt: '2024-05-01T12:00:00Z' });
    expect(parsed.checks[0]).not.toHaveProperty('action');
    expect(SystemChecks.safeParse({ checks: [{ ...check, action: 'reboot' }], checkedAt: '2024-05-01T12:00:00Z' }).success).toBe(false);
  });
});
