import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket, json } from '../api/testing/fakes';
import { PelkrowStore } from './store';
import { RUN_HISTORY_KEPT } from './merge';
import {
  AT,
  FakeSupervisor,
  event,
  freshSupervisor,
  killSwitchOff,
  progress,
  qualification,
  settle,
  stopStore,
  task,
  usageWindow,
  workersIdle,
} from './testing/supervisor';

let supervisor: FakeSupervisor;
let store: PelkrowStore;

async function online(): Promise<FakeWebSocket> {
  store = new PelkrowStore(supervisor.client);
  store.start();
  await settle();
  FakeWebSocket.last.open();
  return FakeWebSocket.last;
}

const seqs = (taskId: string) => (store.getState().events[taskId] ?? []).map((e) => e.seq);

beforeEach(() => {
  supervisor = freshSupervisor();
});

afterEach(() => stopStore(store));

describe('event lists', () => {
  it('merges three events of one task within 16 ms in one change', async () => {
    const socket = await online();
    const lists: unknown[] = [];
    store.subscribe(() => lists.push(store.getState().events));
    socket.send(progress(1, 't9'));
    socket.send(progress(2, 't9'));
    await vi.advanceTimersByTimeAsync(10);
    socket.send(progress(3, 't9'));
    await vi.advanceTimersByTimeAsync(6);
    expect(new Set(lists).size).toBe(1);
    expect(seqs('t9')).toEqual([1, 2, 3]);
    // A task that was never opened collects its events but is never fetched.
    await vi.advanceTimersByTimeAsync(1000);
    expect(supervisor.count('GET /tasks/t9')).toBe(0);
  });

  it('resumes after the last seq when the stream comes back, taking no event twice', async () => {
    const socket = await online();
    [1, 2, 3].forEach((seq) => socket.send(progress(seq, 't1')));
    socket.send(progress(3, 't1'));
    socket.fail();
    await vi.advanceTimersByTimeAsync(1000);
    await settle();
    const next = FakeWebSocket.last;
    expect(next).not.toBe(socket);
    expect(next.url).toContain('since=3');
    [3, 4].forEach((seq) => next.send(progress(seq, 't1')));
    await vi.advanceTimersByTimeAsync(16);
    expect(seqs('t1')).toEqual([1, 2, 3, 4]);
  });

  it('reopens the stream after 1000 events, resuming after the last', async () => {
    const socket = await online();
    for (let seq = 1; seq <= 999; seq += 1) socket.send(progress(seq, 't1'));
    expect(FakeWebSocket.instances).toHaveLength(1);
    socket.send(progress(1000, 't1'));
    expect(socket.closedByClient).toBe(true);
    expect(FakeWebSocket.last.url).toBe('ws://127.0.0.1:4000/api/v1/events?since=1000');
  });

  it('replays an opened task page by page and merges it with streamed events', async () => {
    const socket = await online();
    supervisor.history.set('t1', Array.from({ length: 1000 }, (_, i) => progress(i + 1, 't1')));
    socket.send(progress(999, 't1'));
    socket.send(progress(1001, 't1'));
    await vi.advanceTimersByTimeAsync(16);
    await store.loadTask('t1');
    const pages = supervisor.requests.filter((r) => r.path === '/tasks/t1/events').map((r) => r.query.toString());
    expect(pages).toEqual(['since=0&limit=1000', 'since=1000&limit=1000']);
    expect(seqs('t1')).toEqual([...Array.from({ length: 1000 }, (_, i) => i + 1), 1001]);
    expect(store.getState().details['t1']?.task.id).toBe('t1');

    await store.loadTask('t1');
    expect(supervisor.count('GET /tasks/t1/events')).toBe(2);
  });

  it('forgets a failed replay so the next opening tries again', async () => {
    await online();
    supervisor.on('GET /tasks/t1/events', json(500, { error: 'internal', message: 'log unreadable' }));
    await store.loadTask('t1');
    expect(store.getState().events['t1']).toBeUndefined();
    supervisor.on('GET /tasks/t1/events', json(200, { events: [progress(5, 't1')] }));
    await store.loadTask('t1');
    expect(seqs('t1')).toEqual([5]);
  });
});

describe('reactions', () => {
  it('pauses a task at once and lets the debounced list refresh replace it', async () => {
    const socket = await online();
    supervisor.tasks = [task('t1', { state: 'blocked_on_user' })];
    socket.send(event(1, 'task.paused', { taskId: 't1', by: 'me', from: 'in_progress' }, '2024-05-01T12:00:05Z'));
    expect(store.getState().tasks[0]).toMatchObject({ pausedAt: '2024-05-01T12:00:05Z', state: 'in_progress' });
    socket.send(event(2, 'task.state_changed', { taskId: 't1', from: 'in_progress', to: 'blocked_on_user', reason: null }));
    await vi.advanceTimersByTimeAsync(149);
    expect(supervisor.count('GET /tasks')).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await settle();
    expect(supervisor.count('GET /tasks')).toBe(2);
    expect(store.getState().tasks[0]).toMatchObject({ state: 'blocked_on_user' });
    expect(supervisor.count('GET /workers')).toBe(2);
  });

  it('keeps the objects of tasks and approvals a refresh did not change, and the list when none changed', async () => {
    supervisor.tasks = [task('t1'), task('t2'), task('t3')];
    const socket = await online();
    const [t1, t2, t3] = store.getState().tasks;
    const approvals = store.getState().approvals;
    // t2 changes state and moves to the end; t1 and t3 are equal to what is held.
    supervisor.tasks = [task('t1'), task('t3'), task('t2', { state: 'checks' })];
    socket.send(event(1, 'task.state_changed', { taskId: 't2', from: 'in_progress', to: 'checks', reason: null }));
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    const refreshed = store.getState().tasks;
    expect(refreshed.map((entry) => entry.id)).toEqual(['t1', 't3', 't2']);
    expect(refreshed[0]).toBe(t1);
    expect(refreshed[1]).toBe(t3);
    expect(refreshed[2]).not.toBe(t2);
    expect(refreshed[2]).toMatchObject({ state: 'checks' });
    socket.send(event(2, 'task.updated', { task: task('t1') }));
    socket.send(event(3, 'approval.decided', { approval: { id: 'a1', taskId: 't1', action: 'merge_pr', risk: 'low', summary: 'Merge', status: 'approved', reason: null, decidedBy: 'me', decidedAt: AT, createdAt: AT } }));
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    expect(supervisor.count('GET /tasks')).toBe(3);
    expect(store.getState().tasks).toBe(refreshed);
    expect(store.getState().approvals).toBe(approvals);
  });

  it('refreshes the detail of opened tasks only, once per quiet spell', async () => {
    const socket = await online();
    await store.loadTask('t1');
    const before = supervisor.count('GET /tasks/t1');
    socket.send(event(1, 'task.updated', { task: task('t1') }));
    socket.send(event(2, 'task.created', { task: task('t2') }));
    socket.send(event(3, 'approval.requested', {
      approval: { id: 'a1', taskId: 't1', action: 'merge_pr', risk: 'low', summary: 'Merge', status: 'pending', reason: null, decidedBy: null, decidedAt: null, createdAt: AT },
    }));
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    expect(supervisor.count('GET /tasks/t1') - before).toBe(1);
    expect(supervisor.count('GET /tasks/t2')).toBe(0);
    expect(supervisor.count('GET /approvals')).toBe(2);
  });

  it.each([
    ['follow-ups set', [event(1, 'task.follow_ups', { taskId: 't1', followUps: [{ id: 'f1', text: 'and tests', by: 'me', at: AT }] })], (s: PelkrowStore) => Object.keys(s.getState().followUps), ['t1']],
    ['follow-ups emptied', [
      event(1, 'task.follow_ups', { taskId: 't1', followUps: [{ id: 'f1', text: 'x', by: 'me', at: AT }] }),
      event(2, 'task.follow_ups', { taskId: 't1', followUps: [] }),
    ], (s: PelkrowStore) => s.getState().followUps, { t1: [] }],
    ['windows: new appended, known replaced and moved last', [
      event(1, 'window.changed', { window: usageWindow('a', 0.1) }),
      event(2, 'window.changed', { window: usageWindow('b', 0.2) }),
      event(3, 'window.changed', { window: usageWindow('a', 0.3) }),
    ], (s: PelkrowStore) => s.getState().windows.map((w) => `${w.endpoint}:${w.utilization}`), ['b:0.2', 'a:0.3']],
    ['qualifications newest first by time', [
      event(1, 'endpoint.qualified', { qualification: qualification('q1', '2024-05-01T12:00:00.500Z') }),
      event(2, 'endpoint.qualified', { qualification: qualification('q2', '2024-05-01T12:00:00Z') }),
      event(3, 'endpoint.qualified', { qualification: qualification('q1', '2024-05-01T11:00:00Z') }),
    ], (s: PelkrowStore) => s.getState().qualifications.map((q) => q.id), ['q2', 'q1']],
    ['switch, workers, preset', [
      event(1, 'killswitch.changed', { state: { ...killSwitchOff, engaged: true } }),
      event(2, 'workers.changed', { state: { ...workersIdle, allPaused: true } }),
      event(3, 'preset.changed', { preset: 'frugal' }),
    ], (s: PelkrowStore) => [s.getState().killSwitch?.engaged, s.getState().workers?.allPaused, s.getState().preset], [true, true, 'frugal']],
    ['spend and ticket versions', [
      event(1, 'budget.threshold', { scope: 'day', taskId: null, spentUsd: 5, limitUsd: 10 }),
      event(2, 'ticket.changed', { ticketId: 'k1', number: 4, desk: 'help', assignee: null, status: 'open', change: 'note', by: 'me' }),
    ], (s: PelkrowStore) => [s.getState().spendVersion, s.getState().ticketsVersion], [2, 1]],
    ['extension and guest versions', [
      event(1, 'extension.changed', { extensionId: 'e1', version: '1.0.0', change: 'installed', pendingId: null, by: 'you' }),
      event(2, 'guest.changed', { guestId: 'g1', change: 'paused' }),
      event(3, 'guest.changed', { guestId: 'g1', change: 'resumed' }),
    ], (s: PelkrowStore) => [s.getState().extensionsVersion, s.getState().guestsVersion], [1, 2]],
  ])('%s', async (_case, events, read, expected) => {
    const socket = await online();
    events.forEach((e) => socket.send(e));
    expect(read(store)).toEqual(expected);
  });

  it('keeps the twenty newest notices with their seq and time', async () => {
    const socket = await online();
    const notice = (seq: number) => event(seq, 'automation.notice', { automation: 'inbox', runId: null, title: `n${seq}`, message: 'm' });
    for (let seq = 1; seq <= 20; seq += 1) socket.send(notice(seq));
    const full = store.getState().automationNotices;
    expect(full.map((n) => n.seq)).toEqual(Array.from({ length: 20 }, (_, i) => 20 - i));
    socket.send(notice(21));
    expect(store.getState().automationNotices.map((n) => n.seq).slice(-1)).toEqual([2]);
    expect(store.getState().automationNotices[0]).toMatchObject({ seq: 21, at: AT, title: 'n21', automation: 'inbox' });
  });
});

describe('actions', () => {
  it('reports a method the client lacks, and changes state only after success', async () => {
    const bare = new PelkrowStore({ ...({} as object) } as never);
    await expect(bare.pauseTask('t1')).rejects.toThrow('This client cannot call pauseTask');
    expect(bare.hasTickets).toBe(false);

    await online();
    supervisor.on('POST /tasks/t1/pause', json(409, { error: 'conflict', message: 'Task has ended' }));
    await expect(store.pauseTask('t1')).rejects.toMatchObject({ code: 'conflict' });
    supervisor.on('POST /tasks', json(200, task('t2')));
    await store.createTask({ prompt: 'x', repo: 'shell' });
    await store.createTask({ prompt: 'x', repo: 'shell' });
    expect(store.getState().tasks.map((t) => t.id)).toEqual(['t2', 't1']);
  });
});

describe('automation reactions', () => {
  it('applies a run to the automation and its loaded runs in one change, and pauses from events', async () => {
    const automation = { name: 'inbox', lastRunAt: null, recentRuns: [], paused: false, pauseReason: null, pausedAt: null, pausedBy: null };
    const run = (id: string, createdAt: string) => ({ id, automation: 'inbox', status: 'succeeded', createdAt });
    let onEvent!: (event: unknown) => void;
    const listAutomations = vi.fn(async () => ({ automations: [automation] }));
    const client = {
      health: async () => ({ ok: true, version: '1' }),
      subscribe: (options: { onEvent: (event: unknown) => void }) => {
        onEvent = options.onEvent;
        return { close() {} };
      },
      listTasks: async () => ({ tasks: [] }),
      listApprovals: async () => ({ approvals: [] }),
      listWindows: async () => ({ windows: [], parkedTasks: 0 }),
      listEndpoints: async () => ({ endpoints: [{ name: 'local', health: null }] }),
      listRepos: async () => ({ repos: [] }),
      listAutomations,
      listAutomationRuns: async () => ({ runs: [run('r1', '2024-05-01T11:00:00Z')] }),
    };
    store = new PelkrowStore(client as never);
    store.start();
    await settle();
    await store.loadAutomations();
    await store.loadAutomationRuns('inbox');
    let changes = 0;
    store.subscribe(() => (changes += 1));

    onEvent(event(1, 'automation.run', { run: run('r2', '2024-05-01T12:00:00Z') }));
    expect(changes).toBe(1);
    expect(store.getState().automations![0]).toMatchObject({ lastRunAt: '2024-05-01T12:00:00Z' });
    expect(store.getState().automations![0]!.recentRuns.map((r) => r.id)).toEqual(['r2']);
    expect(store.getState().automationRuns['inbox']!.map((r) => r.id)).toEqual(['r2', 'r1']);

    onEvent(event(2, 'automation.changed', { automation: 'inbox', change: 'paused', reason: 'too many mails', by: 'limits' }, '2024-05-01T12:30:00Z'));
    expect(store.getState().automations![0]).toMatchObject({ paused: true, pauseReason: 'too many mails', pausedAt: '2024-05-01T12:30:00Z', pausedBy: 'limits' });
    await vi.advanceTimersByTimeAsync(150);
    expect(listAutomations).toHaveBeenCalledTimes(2);

    onEvent(event(3, 'endpoint.health', { endpoint: 'local', health: { ok: true, latencyMs: 3, models: [], checkedAt: AT } }));
    expect(store.getState().endpoints[0]).toMatchObject({ health: { ok: true, latencyMs: 3 } });

    // The history the store holds stays at its cap however many runs arrive: the newest are kept.
    for (let i = 0; i < 120; i++) {
      const at = new Date(Date.parse('2024-05-02T00:00:00Z') + i * 1000).toISOString();
      onEvent(event(10 + i, 'automation.run', { run: run(`n${i}`, at) }));
    }
    const history = store.getState().automationRuns['inbox']!;
    expect(history).toHaveLength(RUN_HISTORY_KEPT);
    expect(history[0]!.id).toBe('n119');
  });
});
