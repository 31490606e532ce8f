import { describe, expect, test } from 'vitest';
import { ApiError } from '../src/api';
import { slashSuggestions } from '../src/screens/conversation/composer/composer-model';
import { contractStandin, expectContractKept } from './support/contract';

// The composer's routes through the real ApiClient against the stand-in: the playbooks it
// suggests after "/" and the knowledge notes it saves after "#", each answer held to its record.

const REPO = 'standin/demo';
// The route modules this file holds to the contract.
const COVERS = ['composer.js'];

describe('the stand-in serves the composer', () => {
  const contract = contractStandin({}, { stream: false });
  const { calls } = contract;

  const failure = (call: Promise<unknown>) =>
    call.then(
      () => null,
      (error: unknown) => (error instanceof ApiError ? [error.status, error.code] : error),
    );

  test('playbooks of a repo, of every repo, and of none', async () => {
    const { playbooks, errors } = await contract.api.listPlaybooks(REPO);
    expect(errors).toEqual([]);
    expect(slashSuggestions('/add', [], playbooks).map((s) => `${s.name} ${s.usage}`)).toEqual(['add-test file=… [style=…]']);
    expect((await contract.api.listPlaybooks()).playbooks.length).toBe(playbooks.length);
    expect((await contract.api.listPlaybooks('no/such-repo')).playbooks).toEqual([]);
  });

  test('knowledge notes for a repo and for the user; a blank note or an unknown repo is refused', async () => {
    const repoNote = await contract.api.addKnowledge({ text: '  Run the tests with npm test  ', repo: REPO });
    expect(repoNote).toMatchObject({ text: 'Run the tests with npm test', repo: REPO, source: 'repo' });
    const userNote = await contract.api.addKnowledge({ text: 'Prefer small commits' });
    expect(userNote).toMatchObject({ repo: null, source: 'user' });
    expect(userNote.id).not.toBe(repoNote.id);
    // Sent past the client's own checks, as another client might.
    const raw = (body: unknown) =>
      fetch(`${contract.standin.url}/api/v1/knowledge`, {
        method: 'POST',
        headers: { authorization: `Bearer ${contract.standin.token}`, 'content-type': 'application/json' },
        body: JSON.stringify(body),
      }).then((response) => response.status);
    expect(await raw({ text: '   ' })).toBe(400);
    expect(await raw(['not', 'an', 'object'])).toBe(400);
    expect(await failure(contract.api.addKnowledge({ text: 'x', repo: 'no/such-repo' }))).toEqual([404, 'not_found']);
  });

  test('every route was called and every answer holds exactly what its record names', async () => {
    await expectContractKept(calls, COVERS);
  });
});
