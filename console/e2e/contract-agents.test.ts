import { describe, expect, test } from 'vitest';
import { ApiError } from '../src/api';
import { modelClass } from '../src/frame/model-class';
import type { TaskDetail } from '../src/records';
import { buildLastHourLanes } from '../src/screens/agents/workers-model';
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
    // Every task a waiting deploy or build names exists, and every task says what it was asked.
    const ids = new Set(tasks.map((task) => task.id));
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

  test('the demo world agrees with itself: ended tasks\' steps, the workers of the last hour, approvals\' tasks', async () => {
    const { tasks } = await contract.api.listTasks();
    const details = new Map<string, TaskDetail>();
    for (const task of tasks) details.set(task.id, await contract.api.getTask(task.id));
    const steps = (id: string) => details.get(id)!.steps;

    // An ended task runs nothing; a failed one failed at its last step, after which nothing ran.
    for (const task of tasks) {
      const states = steps(task.id).map((step) => step.state);
      if (['done', 'failed', 'cancelled'].includes(task.state)) expect(states, task.title).not.toContain('running');
      if (task.state === 'done') expect(states.filter((state) => state !== 'succeeded'), task.title).toEqual([]);
      if (task.state === 'failed' && states.length > 0) {
        expect(states.slice(0, -1).filter((state) => state !== 'succeeded'), task.title).toEqual([]);
        expect(states.at(-1), task.title).toBe('failed');
        expect(steps(task.id).at(-1)!.error, task.title).toBe(task.stateReason);
      }
    }
    expect(tasks.filter((task) => task.state === 'failed').length).toBeGreaterThan(0);

    // Every approval, pending or decided, belongs to a task that exists.
    const { approvals } = await contract.api.listApprovals();
    const ids = new Set(tasks.map((task) => task.id));
    for (const approval of approvals) expect(ids.has(approval.taskId), `${approval.action} of ${approval.taskId}`).toBe(true);

    // The slots run exactly the tasks with a step running on a worker (Claude's steps take none),
    // Settings tells the same number of workers, and the last hour needs no lane beyond the slots.
    const { workers } = await contract.api.listWorkers();
    const { endpoints } = await contract.api.listEndpoints();
    const onWorkers = tasks
      .filter((task) => steps(task.id).some((step) => step.state === 'running' && modelClass(step.model, endpoints) !== 'claude'))
      .map((task) => task.id);
    expect(workers.map((slot) => slot.taskId).filter((id) => id !== null).sort()).toEqual(onWorkers.sort());
    expect((await contract.api.getSettings()).current.workers?.parallel).toBe(workers.length);
    const lanes = buildLastHourLanes({ tasks, steps, approvals, endpoints, workers: workers.length, now: Date.now(), windowMs: 3_600_000 });
    expect(lanes.map((lane) => lane.label)).toEqual([...workers.map((slot) => `Worker ${slot.slot}`), 'Claude', 'You']);
    expect(lanes.every((lane) => lane.segments.length > 0), 'every lane has something in the last hour').toBe(true);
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
