import { describe, expect, test } from 'vitest';
import { ApiError } from '../src/api';
import { contractStandin, expectContractKept } from './support/contract';
import { waitFor } from './support/standin';

// The routes of the agents screen and the code browser, against the stand-in's demo world:
// repo files and file reads, the named workers' pause, and the demo's tasks in every state.

// The route modules this file holds to the contract.
const COVERS = ['repos.js', 'roster-pause.js'];
const REPO = 'standin/demo';

describe('the stand-in serves the agents screen and the code browser by the contract', () => {
  const contract = contractStandin({ PELKROW_STANDIN_DEMO: '1' });
  const { calls, streamed, streamErrors } = contract;

  const refusal = async (call: Promise<unknown>) => {
    const error = await call.then(
      () => undefined,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    return [(error as ApiError).status, (error as ApiError).code];
  };

  test('the demo world holds a task in every state the cards show, with steps and approvals', async () => {
    const { tasks } = await contract.api.listTasks();
    const states = new Set(tasks.map((task) => task.state));
    for (const state of ['in_progress', 'checks', 'claude_review', 'triaged', 'plan_approval', 'awaiting_approval',
      'blocked_on_user', 'failed', 'done', 'cancelled', 'inbox', 'waiting_for_window']) {
      expect(states.has(state as never), state).toBe(true);
    }
    expect(tasks.some((task) => task.pausedAt)).toBe(true);
    expect(tasks.some((task) => task.guestId)).toBe(true);
    const actions = (await contract.api.listApprovals('pending')).approvals.map((approval) => approval.action).sort();
    expect(actions).toEqual(['answer_question', 'approve_plan', 'deliver_branch', 'deploy', 'farm_build', 'helpdesk_reply']);
    // Every task an approval or a waiting deploy or build names exists, and every task says what it was asked.
    const ids = new Set(tasks.map((task) => task.id));
    for (const approval of (await contract.api.listApprovals('pending')).approvals) {
      if (approval.action !== 'helpdesk_reply') expect(ids.has(approval.taskId), approval.action).toBe(true);
    }
    const { builds } = await contract.api.listBuilds();
    const { deployments } = await contract.api.listDeployments();
    for (const item of [...builds, ...deployments]) expect(ids.has(item.taskId), item.id).toBe(true);
    for (const build of builds) if (build.fromTask !== null) expect(ids.has(build.fromTask), build.id).toBe(true);
    expect(tasks.filter((task) => task.prompt === '').map((task) => task.title)).toEqual([]);
    const running = tasks.find((task) => task.title === 'Fix the flaky port test')!;
    const detail = await contract.api.getTask(running.id);
    expect(detail.steps.map((step) => [step.kind, step.state])).toEqual([
      ['triage', 'succeeded'], ['agent', 'succeeded'], ['gates', 'succeeded'], ['agent', 'succeeded'], ['gates', 'running'],
    ]);
    const workers = await contract.api.listWorkers();
    // Two slots are busy and one is free, so a new task can start.
    expect(workers.workers.map((slot) => slot.taskId !== null)).toEqual([true, true, false]);
  });

  test('file lists and reads: nested, big, binary, truncated, odd names, and refusals', async () => {
    const { files, truncated } = await contract.api.listRepoFiles(REPO);
    expect(truncated).toBe(false);
    expect(files).toEqual(expect.arrayContaining(['src/server/handlers/notes.ts', 'assets/logo.png', 'docs/Design notes – Überblick.md']));
    expect(await contract.api.listRepoFiles('standin/empty')).toEqual({ files: [], truncated: false });

    const big = await contract.api.readRepoFile(REPO, { path: 'src/data/zip-codes.ts' });
    expect(big.content.split('\n').length - 1).toBeGreaterThan(20_000);
    expect(big.truncated).toBe(false);
    expect(await contract.api.readRepoFile(REPO, { path: 'assets/logo.png' })).toMatchObject({ binary: true, content: '', size: 70 });
    const log = await contract.api.readRepoFile(REPO, { path: 'logs/access.log' });
    expect(log.truncated).toBe(true);
    expect(Buffer.byteLength(log.content)).toBeLessThan(log.size);
    const odd = await contract.api.readRepoFile(REPO, { path: 'docs/Design notes – Überblick.md' });
    expect(odd.content).toContain('Überblick');
    // Every file of the list reads, and the read answers for the path asked.
    for (const path of files) expect((await contract.api.readRepoFile(REPO, { path })).path).toBe(path);

    // Each call is made when its row is checked: a refusal made ahead of its check
    // would be a rejection nobody handles yet.
    for (const [call, want] of [
      [() => contract.api.readRepoFile(REPO, { path: 'nothing/here.ts' }), [404, 'not_found']],
      [() => contract.api.readRepoFile(REPO, { path: '../etc/passwd' }), [400, 'bad_request']],
      [() => contract.api.readRepoFile(REPO, { path: '/etc/passwd' }), [400, 'bad_request']],
      [() => contract.api.readRepoFile(REPO, { path: 'src\\index.ts' }), [400, 'bad_request']],
      [() => contract.api.listRepoFiles('no/such-repo'), [404, 'not_found']],
      [() => contract.api.readRepoFile('no/such-repo', { path: 'README.md' }), [404, 'not_found']],
    ] as const) {
      expect(await refusal(call())).toEqual(want);
    }
  });

  test('named workers pause and resume by id or name, and the roster follows on the stream', async () => {
    const paused = await contract.api.pauseNamedWorker('worker-ada');
    expect(paused).toMatchObject({ id: 'worker-ada', paused: true });
    expect((await contract.api.listRoster()).workers.find((w) => w.id === 'worker-ada')!.paused).toBe(true);
    expect((await contract.api.resumeNamedWorker('Ada')).paused).toBe(false);
    expect(await refusal(contract.api.pauseNamedWorker('nobody'))).toEqual([404, 'not_found']);
    const changes = await waitFor('two roster changes', () => {
      const seen = streamed.filter((event) => event.type === 'roster.changed');
      return seen.length >= 2 ? seen : undefined;
    });
    expect(changes.map((event) => (event.type === 'roster.changed' ? event.data.roster.workers[0]!.paused : null))).toEqual([true, false]);
  });

  test('every answer and event holds its record', async () => {
    expect(streamErrors).toEqual([]);
    await expectContractKept(calls, COVERS);
  });
});
