import { describe, expect, it } from 'vitest';
import type { Endpoint, NamedWorker, Roster, Step, Task, WorkerSlot } from '../../records';
import { approval, at, step, task } from '../conversation/model/testing/records';
import {
  agentsHeaderLine,
  agentStageLabel,
  cardControls,
  cardMeta,
  cardStageText,
  contextPercent,
  filterShown,
  preloadIds,
  queuedNote,
  queuedTasks,
  shownTasks,
} from './agents-model';
import {
  barPlacement,
  buildLastHourLanes,
  namedWorkerLine,
  rosterSummary,
  workerSlotView,
  workersSummary,
} from './workers-model';

const START = Date.parse(at(0));
const titles = (tasks: readonly { task: Task }[] | readonly Task[]) =>
  tasks.map((entry) => ('task' in entry ? entry.task.title : entry.title));

describe('the agents grid', () => {
  const tasks = [
    task({ id: 'q', title: 'queued', state: 'inbox' }),
    task({ id: 'd', title: 'done', state: 'done' }),
    task({ id: 'p', title: 'paused failure', state: 'failed', pausedAt: at(5) }),
    task({ id: 'n', title: 'needs you', state: 'awaiting_approval' }),
    task({ id: 'r1', title: 'running 1', state: 'in_progress' }),
    task({ id: 'x', title: 'stopped', state: 'cancelled' }),
    task({ id: 'r2', title: 'running 2', state: 'checks' }),
  ];

  it('shows working, waiting, paused and queued tasks in that order, ties in the store order', () => {
    const shown = shownTasks(tasks);
    expect(titles(shown)).toEqual(['running 1', 'running 2', 'needs you', 'paused failure', 'queued']);
    expect(titles(filterShown(shown, 'working'))).toEqual(['running 1', 'running 2', 'paused failure']);
    expect(titles(filterShown(shown, 'waiting'))).toEqual(['needs you']);
    const slots: WorkerSlot[] = [{ slot: 1, paused: false, taskId: 'r1' }];
    expect(agentsHeaderLine(shown, 1, { workers: slots, allPaused: false })).toBe(
      '2 working · 1 waiting for you · 1 paused · 1 queued · 1 worker + Claude',
    );
    expect(agentsHeaderLine(shownTasks([tasks[4]!]), 0, null)).toBe('1 working · 0 waiting for you · 0 queued');
  });

  it('queues by priority, then by creation time read as a time', () => {
    const queue = queuedTasks([
      task({ title: 'later, same text length', state: 'inbox', priority: 2, createdAt: '2026-03-01T12:00:00.5Z' }),
      // As text "…:00Z" sorts after "…:00.5Z", though it is the earlier time.
      task({ title: 'earlier', state: 'waiting_for_window', priority: 2, createdAt: '2026-03-01T12:00:00Z' }),
      task({ title: 'urgent', state: 'inbox', priority: 0, createdAt: '2026-03-02T00:00:00Z' }),
      task({ title: 'running', state: 'in_progress', priority: 0 }),
    ]);
    expect(titles(queue)).toEqual(['urgent', 'earlier', 'later, same text length']);
  });

  it('preloads every shown task, then up to 20 tasks changed within the hour, each once', () => {
    const recent = Array.from({ length: 25 }, (_, i) => task({ id: `t${i}`, state: 'done', updatedAt: at(i) }));
    const old = task({ id: 'old', state: 'done', updatedAt: '2026-02-01T00:00:00Z' });
    const shown = shownTasks([task({ id: 't3', state: 'in_progress' }), task({ id: 'q', state: 'inbox' })]);
    const ids = preloadIds(shown, [old, ...recent], START + 60_000);
    expect(ids.slice(0, 4)).toEqual(['t3', 'q', 't0', 't1']);
    expect(ids).toHaveLength(21);
    expect(ids).not.toContain('old');
    expect(preloadIds(shown, recent, START + 3_600_000 + 30_000)).toEqual(['t3', 'q']);
  });
});

describe('an agent card', () => {
  const code = (extra: Partial<Step> = {}) => step({ kind: 'agent', role: 'coder', state: 'succeeded', ...extra });

  it.each([
    ['a running code step', [code({ state: 'running' })], 'in_progress', 'Code'],
    ['three code steps', [code(), code(), code({ state: 'running' })], 'in_progress', 'Fix loop 2'],
    ['a running step without a stage', [step({ kind: 'export', role: null, state: 'running' })], 'in_progress', null],
    ['no running step, state checks', [code()], 'checks', 'Checks'],
    ['no steps, state shipping', [], 'shipping', null],
  ] as const)('with %s names the stage %j', (_what, steps, state, label) => {
    expect(agentStageLabel({ state }, steps)).toBe(label);
  });

  it.each([
    ['running', 'in_progress', [], [step({ kind: 'export', role: null, state: 'running' })], 'Working'],
    ['needs_you', 'blocked_on_user', [approval({ action: 'answer_question' })], [], 'Asked you'],
    ['needs_you', 'awaiting_approval', [approval({ action: 'deliver_branch' })], [], 'Waiting for you'],
    ['paused', 'failed', [], [], 'Paused'],
    ['queued', 'inbox', [], [], 'Queued'],
    ['needs_you', 'teleporting', [], [], 'Unknown state “teleporting”'],
  ] as const)('a %s task in state %s reads %j', (status, state, pending, steps, text) => {
    expect(cardStageText(status, { state: state as Task['state'] }, steps, pending)).toBe(text);
  });

  it('keeps an unknown state on the grid as waiting for the user', () => {
    const odd = task({ state: 'teleporting' as Task['state'] });
    expect(shownTasks([odd]).map((entry) => entry.status)).toEqual(['needs_you']);
  });

  it.each([
    ['running', null, { pause: 'pause', stop: true }],
    ['paused', at(1), { pause: 'resume', stop: false }],
    ['needs_you', null, { pause: null, stop: false }],
    ['queued', null, { pause: null, stop: true }],
  ] as const)('a %s card offers %j', (status, pausedAt, controls) => {
    expect(cardControls(status, { pausedAt })).toEqual(controls);
  });

  it('names who, where and on which model, or for which guest', () => {
    expect(cardMeta('Ada · Coder', { repo: 'acme/app', guestId: null }, 'local:qwen-coder')).toBe('Ada · Coder · acme/app · qwen-coder');
    expect(cardMeta('Agent', { repo: 'acme/app', guestId: 'mia' }, null)).toBe('Agent · acme/app · guest: mia');
    expect(cardMeta('Agent', { repo: 'acme/app', guestId: 'mia' }, 'plain')).toBe('Agent · acme/app · plain');
    expect(queuedNote({ guestId: 'mia' })).toMatch(/^Starts when you have been idle/);
    expect(queuedNote({ guestId: null })).toBe('Starts when a worker is free.');
  });

  it.each([
    [16_000, 32_000, 50],
    [16_000, 0, null],
    [16_000, -1, null],
    [16_000, null, null],
  ])('%i tokens of a %j context read %j percent', (tokens, limit, percent) => {
    expect(contextPercent(tokens, limit)).toBe(percent);
  });
});

describe('the workers panel', () => {
  it.each([
    [{ slot: 1, paused: true, taskId: 't1' }, 'Fix it', 'Paused: finishing “Fix it”, then nothing new', 'warning', 'Resume Worker 1'],
    [{ slot: 2, paused: true, taskId: null }, null, 'Paused: starts nothing new', 'warning', 'Resume Worker 2'],
    [{ slot: 3, paused: false, taskId: 't9' }, null, 'Running “t9”', 'success', 'Pause Worker 3'],
    [{ slot: 4, paused: false, taskId: null }, null, 'Idle: takes the next task', 'neutral', 'Pause Worker 4'],
  ] as const)('slot %j running %j reads %j', (slot, title, status, tone, label) => {
    expect(workerSlotView(slot, title)).toMatchObject({ status, tone, actionLabel: label });
  });

  it.each([
    [[true], 'The worker is paused'],
    [[true, true, true], 'All 3 workers paused'],
    [[true, false, false], '3 workers, 1 paused'],
    [[false], '1 worker'],
    [[false, false], '2 workers'],
  ])('slots paused %j read %j', (paused, text) => {
    expect(workersSummary({ workers: paused.map((p, i) => ({ slot: i + 1, paused: p, taskId: null })), allPaused: false })).toBe(text);
  });

  it('describes the named workers', () => {
    const worker = (extra: Partial<NamedWorker>) => ({ name: 'Ada', type: 'coder', paused: false, running: [], problem: null, projects: [], ...extra }) as NamedWorker;
    const roster = { types: [{ id: 'coder', name: 'Coder', repo: null }, { id: 'coder', name: 'App coder', repo: 'acme/app' }] } as unknown as Roster;
    expect(namedWorkerLine(worker({ running: ['a', 'b'], projects: ['acme/app', 'acme/web'] }), roster)).toBe('Ada · Coder · running 2 · acme/app, acme/web');
    expect(namedWorkerLine(worker({ paused: true, running: ['a'] }), roster)).toBe('Ada · Coder · paused, finishing 1');
    expect(namedWorkerLine(worker({ paused: true, problem: 'No model for coder' }), roster)).toBe('Ada · Coder · No model for coder');
    expect(namedWorkerLine(worker({ type: 'tester' }), roster)).toBe('Ada · tester · idle');
    expect(rosterSummary({ workers: [worker({ paused: true }), worker({})] })).toBe('2 named workers, 1 paused');
    expect(rosterSummary({ workers: [worker({})] })).toBe('1 named worker');
  });
});

describe('the last hour', () => {
  const HOUR = 3_600_000;
  const now = START + HOUR;
  const min = (m: number) => new Date(START + m * 60_000).toISOString();
  const endpoints: Endpoint[] = [];
  const lanes = (tasks: Task[], steps: Record<string, Step[]>, extra: { workers?: number; approvals?: ReturnType<typeof approval>[] } = {}) =>
    buildLastHourLanes({
      tasks,
      steps: (id) => steps[id],
      approvals: extra.approvals ?? [],
      endpoints,
      workers: extra.workers ?? 1,
      now,
      windowMs: HOUR,
    });
  const codeStep = (from: number, to: number | null, model = 'local:coder') =>
    step({ kind: 'agent', role: 'coder', model, startedAt: min(from), endedAt: to === null ? null : min(to), state: to === null ? 'running' : 'succeeded' });

  it('gives overlapping tasks lanes of their own and reuses a lane once it is free', () => {
    const result = lanes([task({ id: 'a', title: 'A' }), task({ id: 'b', title: 'B' }), task({ id: 'c', title: 'C' })], {
      a: [codeStep(0, 30)],
      b: [codeStep(10, 40)],
      c: [codeStep(30, 50)],
    });
    expect(result.map((lane) => [lane.label, lane.segments.map((segment) => segment.title)])).toEqual([
      ['Worker 1', ['A', 'C']],
      ['Worker 2', ['B']],
      ['Claude', []],
      ['You', []],
    ]);
  });

  it('clips to the hour, runs a live step to now, and sends Claude steps to their lane', () => {
    const steps = {
      a: [
        codeStep(-90, -61),
        codeStep(-10, 20),
        step({ kind: 'review', role: 'final_reviewer', model: 'claude:sonnet', startedAt: min(20), endedAt: min(30) }),
        codeStep(45, null),
      ],
    };
    const [worker, claude, you] = lanes([task({ id: 'a', title: 'A' })], steps, {
      workers: 0,
      approvals: [approval({ taskId: 'a', createdAt: min(50), decidedAt: null, status: 'pending' }), approval({ taskId: 'gone', summary: 'Deliver', createdAt: min(5), decidedAt: min(6), status: 'approved' })],
    });
    expect(worker!.segments.map((s) => [s.start, +s.end.toFixed(4), s.kind, s.live])).toEqual([
      [0, 0.3333, 'code', false],
      [0.75, 1, 'code', true],
    ]);
    expect(claude!.segments.map((s) => [s.kind, s.title])).toEqual([['review', 'A']]);
    expect(you!.segments.map((s) => [s.title, s.live, s.kind])).toEqual([['Deliver', false, 'waiting'], ['A', true, 'waiting']]);
  });

  it('draws a sliver half a percent wide', () => {
    expect(barPlacement({ start: 0.5, end: 0.501 })).toEqual({ left: 50, width: 0.5 });
    expect(barPlacement({ start: 0.25, end: 0.75 })).toEqual({ left: 25, width: 50 });
  });
});
