import { describe, expect, test } from 'vitest';
import { ApiError } from '../src/api';
import { contractStandin, expectContractKept } from './support/contract';

// The stand-in's system checks, WSL2 enabler and Git hosts against the console's own client
// and records.

// The route modules this file holds to the contract.
const COVERS = ['machine.js'];

describe('the stand-in serves the setup wizard', () => {
  const contract = contractStandin({ PELKROW_STANDIN_STEP_MS: '0', PELKROW_STANDIN_FIRST_RUN: '1' }, { stream: false });
  const { calls } = contract;

  const refusal = async (call: Promise<unknown>) => {
    const error = await call.then(
      () => undefined,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    return error as ApiError;
  };

  test('checks with fixes; a Windows-only check does not apply; the image is fixed by the third look', async () => {
    const first = await contract.api.systemChecks();
    expect(first.checks.find((c) => c.id === 'wsl2')).toMatchObject({ status: 'ok', detail: 'Windows only: this does not apply here.' });
    const gateway = first.checks.find((c) => c.id === 'gateway.image')!;
    expect(gateway.status).toBe('fail');
    expect(gateway.fix).toContain('image:build');
    await contract.api.systemChecks();
    expect((await contract.api.systemChecks()).checks.find((c) => c.id === 'gateway.image')!.status).toBe('ok');
    expect(await contract.api.enableWsl2()).toMatchObject({ started: false });
  });

  test('a first run has no endpoint of its own, and the demo repo is there', async () => {
    expect((await contract.api.listEndpoints()).endpoints.filter((e) => e.name !== 'claude')).toEqual([]);
    expect((await contract.api.listRepos()).repos.map((r) => r.name)).toContain('demo');
  });

  test('a Git host needs its token in the vault and a clean checkout path', async () => {
    const request = { host: 'github', tokenSecret: 'github-token', repo: { name: 'web', path: '/home/me/web', remote: 'acme/web' } } as const;
    expect((await refusal(contract.api.connectGitHost(request))).message).toContain('no secret named github-token');
    await contract.api.setSecret('github-token', 'ghp_x');
    expect((await refusal(contract.api.connectGitHost({ ...request, repo: { ...request.repo, path: '/home/me\n[x]' } }))).status).toBe(400);
    const added = await contract.api.connectGitHost({ ...request, apiUrl: 'https://github.example.com/api/v3' });
    expect(added.restartRequired).toBe(true);
    expect(added.appended).toContain('[[repos]]\nname = "web"\npath = "/home/me/web"\ngithub = "acme/web"');
  });

  test('every route of the module answered exactly its record', async () => {
    await expectContractKept(calls, COVERS);
  });
});
