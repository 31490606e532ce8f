import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ApiClient, ApiRoutes } from '../src/api';
import { eventTaskId, StreamEvent, type Task } from '../src/records';
import { contractStandin, expectContractKept, routeModules, servedRoutes } from './support/contract';
import { expectSameVerdicts, refusal, type BodyCase } from './support/verdicts';
import { routeByTemplate } from './support/recording';
import { waitFor } from './support/standin';

// The stand-in Supervisor against the console's own client and records: every route it
// serves is called through the real ApiClient, every answer and every event of simulated
// tasks is validated, and answers must carry exactly the members the records name.

if (typeof globalThis.WebSocket !== 'function') {
  throw new Error('The event stream needs a global WebSocket: run Vitest on Node 22 (npx vitest uses the console\'s own)');
}

const REPO = 'standin/demo';

// What the console needs of any Supervisor it is tested against: the boot lists, the
// task routes, approvals, and the tray's switch and worker routes.
const REQUIRED = [
  'health', 'listTasks', 'listApprovals', 'listWindows', 'listEndpoints', 'listRepos', 'listQualifications',
  'getKillSwitch', 'listWorkers', 'getPreset', 'listRoster',
  'createTask', 'getTask', 'listTaskEvents', 'pauseTask', 'stopTask', 'resumeTask', 'cancelTask', 'answerTask',
  'steerTask', 'cancelFollowUp', 'getArtifactContent', 'decideApproval',
  'engageKillSwitch', 'releaseKillSwitch', 'pauseAllWorkers', 'resumeAllWorkers', 'pauseWorker', 'resumeWorker',
];

// The route modules this file holds to the contract; the other modules have contract files of their own.
const COVERS = ['approvals.js', 'automations.js', 'catalog.js', 'health.js', 'killswitch.js', 'tasks.js', 'workers.js'];

// Every route module, named in the COVERS list of exactly one contract file.
function coverage(): Map<string, string[]> {
  const folder = path.dirname(fileURLToPath(import.meta.url));
  const owners = new Map<string, string[]>();
  for (const file of fs.readdirSync(folder).filter((name) => /^contract.*\.test\.ts$/.test(name))) {
    const list = /const COVERS = \[([^\]]*)\]/.exec(fs.readFileSync(path.join(folder, file), 'utf8'))?.[1] ?? '';
    for (const module of list.match(/[\w.-]+\.js/g) ?? []) owners.set(module, [...(owners.get(module) ?? []), file]);
  }
  return owners;
}

describe('the stand-in Supervisor keeps the console contract', () => {
  const contract = contractStandin({ PELKROW_STANDIN_STEP_MS: '0' });
  const { calls, streamed, streamErrors } = contract;
  // The same stream as raw text, to hold events to their records exactly.
  let rawSocket: WebSocket;
  const rawEvents: unknown[] = [];
  const taskIds = new Set<string>();

  const advance = async (id: string) => (await contract.standin.control('POST', `/__standin/tasks/${id}/advance`)).status;
  const advanceUntilWaiting = async (id: string) => {
    for (let beats = 0; (await advance(id)) === 200; beats++) expect(beats).toBeLessThan(50);
  };
  const create = async (body: Parameters<ApiClient['createTask']>[0]): Promise<Task> => {
    const task = await contract.api.createTask(body);
    taskIds.add(task.id);
    return task;
  };

  beforeAll(async () => {
    rawSocket = new WebSocket(`${contract.standin.url.replace(/^http/, 'ws')}/api/v1/events?since=0`, [
      'pelkrow.v1',
      `pelkrow-token.${contract.standin.token}`,
    ]);
    rawSocket.addEventListener('message', (message) => rawEvents.push(JSON.parse(String(message.data))));
    await new Promise((resolve, reject) => {
      rawSocket.addEventListener('open', resolve);
      rawSocket.addEventListener('error', reject);
    });
  });

  afterAll(() => {
    rawSocket?.close();
  });

  test('every route it serves is a route of the contract', async () => {
    const served = await servedRoutes();
    const unknown = served.filter((route) => routeByTemplate(route.method, route.path) === undefined);
    expect(unknown).toEqual([]);
    const ids = new Set(served.map((route) => routeByTemplate(route.method, route.path)));
    expect(REQUIRED.filter((id) => !ids.has(id))).toEqual([]);
    const owners = coverage();
    expect(routeModules().filter((module) => owners.get(module)?.length !== 1)).toEqual([]);
  });

  test('answers what the store loads at boot', async () => {
    const [tasks, approvals, windows, endpoints, repos, qualifications, killSwitch, workers, preset, roster, health] =
      await Promise.all([
        contract.api.listTasks(),
        contract.api.listApprovals(),
        contract.api.listWindows(),
        contract.api.listEndpoints(),
        contract.api.listRepos(),
        contract.api.listQualifications(),
        contract.api.getKillSwitch(),
        contract.api.listWorkers(),
        contract.api.getPreset(),
        contract.api.listRoster(),
        contract.api.health(),
      ]);
    expect(tasks.tasks).toEqual([]);
    expect(approvals.approvals).toEqual([]);
    expect(windows.windows.length).toBeGreaterThan(0);
    expect(endpoints.endpoints.length).toBeGreaterThan(0);
    expect(repos.repos.map((repo) => repo.name)).toContain(REPO);
    const ref = qualifications.qualifications[0]!.ref;
    expect((await contract.api.listQualifications(ref)).qualifications.map((q) => q.ref)).toEqual([ref]);
    expect(await contract.api.listQualifications('nowhere:none')).toEqual({ qualifications: [] });
    expect(killSwitch.engaged).toBe(false);
    expect(workers.allPaused).toBe(false);
    expect(preset.preset).toBeTruthy();
    expect(roster.workers.length).toBeGreaterThan(0);
    expect(health.ok).toBe(true);
  });

  test('a task runs to its approval and is delivered', async () => {
    const task = await create({ prompt: 'Add a greeting to the README', repo: REPO, labels: ['docs'] });
    expect(task).toMatchObject({ state: 'inbox', repo: REPO, labels: ['docs'], mode: 'auto_edit' });
    expect((await contract.api.listTasks()).tasks[0]!.id).toBe(task.id);
    await advanceUntilWaiting(task.id);

    const detail = await contract.api.getTask(task.id);
    expect(detail.task.state).toBe('awaiting_approval');
    expect(detail.steps.map((step) => step.state)).toEqual(['succeeded', 'succeeded', 'succeeded', 'succeeded']);
    const content = await contract.api.artifactContent(detail.artifacts.find((artifact) => artifact.kind === 'diff')!.id);
    expect(content).toContain('+Add a greeting to the README');
    expect((await contract.api.listTasks('awaiting_approval')).tasks.map((t) => t.id)).toContain(task.id);

    const [pending] = (await contract.api.listApprovals('pending')).approvals;
    expect(pending!.taskId).toBe(task.id);
    const approved = await contract.api.decideApproval(pending!.id, { decision: 'approve' });
    expect(approved).toMatchObject({ status: 'approved', decidedBy: expect.any(String) });
    expect((await contract.api.getTask(task.id)).task.state).toBe('done');

    const page = await contract.api.listTaskEvents(task.id, { since: 0, limit: 5 });
    expect(page.events.map((event) => event.type)[0]).toBe('task.created');
    expect(page.events).toHaveLength(5);
  });

  test('the user steers, answers, pauses, stops, resumes and cancels', async () => {
    const task = await create({ prompt: 'Ask before you edit', repo: REPO, mode: 'ask', priority: 1 });
    expect(await contract.api.steerTask(task.id, 'Keep it short')).toMatchObject({ delivery: 'next_step', followUpId: expect.any(String) });
    await advanceUntilWaiting(task.id);
    expect((await contract.api.getTask(task.id)).task.state).toBe('blocked_on_user');

    expect((await contract.api.answerTask(task.id, 'At the top')).state).toBe('in_progress');
    expect(await contract.api.steerTask(task.id, 'Use a heading', { when: 'now' })).toEqual({ delivery: 'now' });
    const queued = await contract.api.steerTask(task.id, 'Then stop', { when: 'after' });
    expect(queued.delivery).toBe('queued');
    await contract.api.steerTask(task.id, 'And tidy up', { when: 'after' });
    const left = await contract.api.cancelFollowUp(task.id, queued.followUpId!);
    expect(left.followUps.map((f) => f.text)).toEqual(['And tidy up']);
    expect((await contract.api.pauseTask(task.id)).pausedAt).toEqual(expect.any(String));
    expect((await contract.api.resumeTask(task.id)).pausedAt).toBeNull();
    await contract.api.stopTask(task.id);
    await contract.api.resumeTask(task.id);
    expect((await contract.api.cancelTask(task.id)).state).toBe('cancelled');

    const second = await create({ prompt: 'Turn me down', repo: REPO });
    await advanceUntilWaiting(second.id);
    const approval = (await contract.api.getTask(second.id)).approvals[0]!;
    const rejected = await contract.api.decideApproval(approval.id, { decision: 'reject', reason: 'Not now' });
    expect(rejected).toMatchObject({ status: 'rejected', reason: 'Not now' });
    expect((await contract.api.listApprovals('rejected')).approvals.map((a) => a.id)).toContain(approval.id);
  });

  test('takes exactly the request bodies the records accept', async () => {
    const file = (bytes: number, extra: object = {}) => ({
      name: 'notes.txt',
      mediaType: 'text/plain',
      data: Buffer.alloc(bytes, 'a').toString('base64'),
      ...extra,
    });
    const task: [string, Record<string, unknown>][] = [
      ['a prompt', { prompt: 'Fix it' }],
      ['a playbook alone', { playbook: 'fix-tests', inputs: { area: 'ui' } }],
      ['a blank prompt', { prompt: '   ' }],
      ['priority 0', { prompt: 'x', priority: 0 }],
      ['priority 5', { prompt: 'x', priority: 5 }],
      ['priority 1.5', { prompt: 'x', priority: 1.5 }],
      ['a title of 200', { prompt: 'x', title: 't'.repeat(200) }],
      ['a title of 201', { prompt: 'x', title: 't'.repeat(201) }],
      ['eleven checks', { prompt: 'x', checks: Array(11).fill('npm test') }],
      ['a blank label', { prompt: 'x', labels: [' '] }],
      ['an unknown mode', { prompt: 'x', mode: 'wild' }],
      ['a bad playbook name', { playbook: 'Fix Tests' }],
      ['an attachment of 1 MiB', { prompt: 'x', attachments: [file(1048576)] }],
      ['an attachment a byte over', { prompt: 'x', attachments: [file(1048577)] }],
      ['five attachments', { prompt: 'x', attachments: Array(5).fill(file(3)) }],
      ['an attachment with a path', { prompt: 'x', attachments: [file(3, { name: 'a/b.txt' })] }],
      ['an attachment with an extra member', { prompt: 'x', attachments: [file(3, { note: 1 })] }],
    ];
    const running = await create({ prompt: 'Steer me', repo: REPO });
    for (let beat = 0; beat < 3; beat++) await advance(running.id); // its agent step runs
    const cases: BodyCase[] = [
      ...task.map(([what, body]): BodyCase => [
        `createTask with ${what}`,
        ApiRoutes.createTask,
        {},
        { repo: REPO, ...body },
      ]),
      ['steer without when', ApiRoutes.steerTask, { id: running.id }, { message: 'hi' }],
      ['steer with a blank message', ApiRoutes.steerTask, { id: running.id }, { message: ' ' }],
      ['steer at an unknown time', ApiRoutes.steerTask, { id: running.id }, { message: 'hi', when: 'soon' }],
      ['steer with 8001 characters', ApiRoutes.steerTask, { id: running.id }, { message: 'm'.repeat(8001) }],
    ];
    await expectSameVerdicts(contract.api, cases);
  });

  test('the stop-all switch and the worker slots', async () => {
    expect((await contract.api.engageKillSwitch()).engaged).toBe(true);
    expect((await contract.api.getKillSwitch()).engagedAt).toEqual(expect.any(String));
    expect((await contract.api.releaseKillSwitch()).engaged).toBe(false);
    expect((await contract.api.pauseWorkers()).allPaused).toBe(true);
    expect((await contract.api.resumeWorkers(1)).workers[0]!.paused).toBe(false);
    expect((await contract.api.pauseWorkers(1)).allPaused).toBe(true);
    expect((await contract.api.resumeWorkers()).allPaused).toBe(false);
  });

  test('refusals come back as ApiErrors with the server code', async () => {
    const done = [...taskIds][0]!;
    const cases: [() => Promise<unknown>, number, string][] = [
      [() => contract.api.getTask('no-such-task'), 404, 'not_found'],
      [() => contract.api.artifactContent('no-such-artifact'), 404, 'not_found'],
      [() => contract.api.createTask({ prompt: 'x', repo: 'no/such-repo' }), 400, 'bad_request'],
      [() => contract.api.createTask({ prompt: '   ', repo: REPO }), 400, 'bad_request'],
      [() => contract.api.decideApproval('no-such-approval', { decision: 'approve' }), 404, 'not_found'],
      [() => contract.api.listTaskEvents('no-such-task'), 404, 'not_found'],
      [() => contract.api.pauseWorkers(9), 404, 'not_found'],
      [() => contract.api.answerTask(done, 'too late'), 409, 'conflict'],
      [() => contract.api.steerTask(done, 'too late'), 409, 'conflict'],
      [() => contract.api.cancelFollowUp(done, 'no-such-follow-up'), 409, 'conflict'],
    ];
    for (const [call, status, code] of cases) {
      const error = await refusal(call());
      expect([error.status, error.code]).toEqual([status, code]);
      expect(error.message).not.toBe('');
    }
  });

  test('an automation notice names a configured automation and streams as its record', async () => {
    const { automations } = await contract.api.listAutomations();
    const notifying = automations.filter((automation) => automation.actions.some((action) => action.type === 'notify'));
    expect(notifying.map((automation) => automation.name)).toEqual(['standin-inbox']);

    const notice = async (name: string, body: unknown) => {
      const response = await fetch(`${contract.standin.url}/__standin/automations/${name}/notice`, {
        method: 'POST',
        headers: { authorization: `Bearer ${contract.standin.token}`, 'content-type': 'application/json' },
        body: JSON.stringify(body),
      });
      return { status: response.status, body: (await response.json()) as Record<string, unknown> };
    };
    expect((await notice('nobody', { title: 'x', message: '' })).status).toBe(404);
    expect((await notice('standin-inbox', { title: 7, message: '' })).status).toBe(400);
    const sent = await notice('standin-inbox', { title: 'Mail from the team', message: 'Release notes are in' });
    expect(sent.status).toBe(200);
    const streamedNotice = await waitFor('the notice on the stream', () =>
      streamed.find((event) => event.type === 'automation.notice'),
    );
    expect(streamedNotice).toEqual({
      ...sent.body,
      data: { automation: 'standin-inbox', runId: null, title: 'Mail from the team', message: 'Release notes are in' },
    });
  });

  test('every event of every task came live, valid and in order, and matches its replay', async () => {
    const replays = new Map<string, StreamEvent[]>();
    for (const id of taskIds) replays.set(id, (await contract.api.listTaskEvents(id)).events);
    const lastSeq = Math.max(...[...replays.values()].map((events) => events.at(-1)!.seq));
    await waitFor('the stream to catch up', () => (streamed.at(-1)?.seq ?? 0) >= lastSeq || undefined);

    expect(streamErrors).toEqual([]);
    const seqs = streamed.map((event) => event.seq);
    expect(seqs).toEqual([...new Set(seqs)].sort((a, b) => a - b));
    for (const [id, replay] of replays) {
      expect(streamed.filter((event) => eventTaskId(event) === id)).toEqual(replay);
    }

    const seen = new Set(streamed.map((event) => (event.type === 'step.progress' ? `progress:${event.data.message.type}` : event.type)));
    expect([...seen].sort()).toEqual(
      [
        'approval.decided',
        'approval.requested',
        'artifact.added',
        'automation.notice',
        'killswitch.changed',
        'step.finished',
        'step.started',
        'task.created',
        'task.follow_ups',
        'task.paused',
        'task.resumed',
        'task.state_changed',
        'workers.changed',
        'progress:assistant',
        'progress:compacted',
        'progress:finished',
        'progress:question',
        'progress:rate_limit',
        'progress:review',
        'progress:started',
        'progress:steer',
        'progress:tool_call',
        'progress:tool_result',
        'progress:usage',
      ].sort(),
    );
    await waitFor('the raw stream to catch up', () => (rawEvents.length >= streamed.length ? true : undefined));
    for (const raw of rawEvents) expect(StreamEvent.parse(raw)).toEqual(raw);

    const howPaused = streamed.flatMap((event) => (event.type === 'task.paused' ? [event.data.how] : []));
    expect(howPaused).toEqual(['pause', 'stop']);
  });

  test('every served route was called, and every answer holds exactly what its record names', async () => {
    await expectContractKept(calls, COVERS);
  });
});
