import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket, json } from '../api/testing/fakes';
import { loadProblem } from '../shared/load-problem';
import { PelkrowStore } from './store';
import { FakeSupervisor, freshSupervisor, settle, stopStore, task } from './testing/supervisor';

let supervisor: FakeSupervisor;
let store: PelkrowStore;

function startStore(): PelkrowStore {
  store = new PelkrowStore(supervisor.client, { unreachableMessage: 'Cannot reach the Pelkrow dev server' });
  store.start();
  return store;
}

/** The wait the store announced, in whole milliseconds from now. */
const announcedWait = () => store.getState().retryAt! - Date.now();

beforeEach(() => {
  supervisor = freshSupervisor();
});

afterEach(() => stopStore(store));

describe('connecting', () => {
  it('loads everything, goes online and opens the stream', async () => {
    startStore();
    expect(store.getState().status).toBe('connecting');
    await settle();
    const state = store.getState();
    expect(state).toMatchObject({ status: 'online', error: null, retryAt: null, repos: ['shell'], preset: 'balanced' });
    expect(state.tasks.map((t) => t.id)).toEqual(['t1']);
    expect(state.spendVersion).toBe(1);
    expect(FakeWebSocket.last.url).toBe('ws://127.0.0.1:4000/api/v1/events?since=0');
    FakeWebSocket.last.open();
    expect(store.getState().streaming).toBe(true);
  });

  it('backs off 1, 2, 4, 8, 10, 10 s while unreachable and starts again at 1 s after a success', async () => {
    supervisor.on('GET /tasks', new TypeError('Failed to fetch'));
    startStore();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'offline', error: 'Cannot reach the Pelkrow dev server' });
    const waits = [announcedWait()];
    for (let i = 0; i < 5; i += 1) {
      await vi.advanceTimersByTimeAsync(waits[waits.length - 1]!);
      await settle();
      waits.push(announcedWait());
    }
    expect(waits).toEqual([1000, 2000, 4000, 8000, 10000, 10000]);

    supervisor.on('GET /tasks', json(200, { tasks: [] }));
    await vi.advanceTimersByTimeAsync(10000);
    await settle();
    expect(store.getState().status).toBe('online');
    supervisor.on('GET /health', new TypeError('Failed to fetch'));
    await vi.advanceTimersByTimeAsync(5000);
    await settle();
    expect(store.getState().status).toBe('offline');
    expect(announcedWait()).toBe(1000);
  });

  it('asks nothing of a Supervisor known to be down, keeps the back-off, and connects once it runs', async () => {
    let down: string | null = 'The Supervisor is not running';
    const asked: string[] = [];
    store = new PelkrowStore(supervisor.client, {
      supervisorDown: () => {
        asked.push(down ?? 'up');
        return Promise.resolve(down);
      },
    });
    store.start();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'offline', error: 'The Supervisor is not running' });
    await vi.advanceTimersByTimeAsync(announcedWait());
    await settle();
    expect(announcedWait()).toBe(2000);
    expect(supervisor.requests).toEqual([]);

    down = null;
    store.retryNow();
    await settle();
    expect(store.getState().status).toBe('online');
    expect(asked).toEqual(['The Supervisor is not running', 'The Supervisor is not running', 'up']);
    expect(supervisor.count('GET /tasks')).toBe(1);
  });

  it('connects as before when the question of whether the Supervisor runs fails', async () => {
    store = new PelkrowStore(supervisor.client, { supervisorDown: () => Promise.reject(new Error('The desktop shell answered 500')) });
    store.start();
    await settle();
    expect(store.getState().status).toBe('online');
  });

  it('tolerates a failing roster but not failing approvals', async () => {
    supervisor.on('GET /roster', json(500, { error: 'internal', message: 'roster.toml is broken' }));
    startStore();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'online', roster: null });
    store.stop();

    supervisor.on('GET /approvals', json(503, { error: 'supervisor_unavailable', message: 'No Pelkrow Supervisor is running.' }));
    startStore();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'offline', error: 'No Pelkrow Supervisor is running.' });
  });

  it('stays online when one opened task has vanished, but not when the Supervisor is down', async () => {
    supervisor.tasks = [task('t1'), task('t2')];
    startStore();
    await settle();
    await store.loadTask('t1');
    await store.loadTask('t2');
    supervisor.tasks = [task('t1')];
    store.retryNow();
    await settle();
    expect(store.getState().status).toBe('online');
    expect(store.getState().details['t1']).toBeDefined();

    supervisor.on('GET /tasks/t2', json(502, { error: 'bad_gateway', message: 'Supervisor went away' }));
    store.retryNow();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'offline', error: 'Supervisor went away' });
  });

  it.each([
    ['a task in a state it does not know', 'GET /tasks', { tasks: [task('t1', { state: 'teleporting' })] }, 'tasks', 'tasks.0.state'],
    ['approvals of another shape', 'GET /approvals', { approvals: { a1: {} } }, 'approvals', 'approvals'],
    ['a kill switch without its flag', 'GET /killswitch', { engagedAt: null, by: null }, 'killSwitch', 'engaged'],
  ])('goes online past %s, keeping it as a load problem of that list', async (_case, route, answer, list, path) => {
    supervisor.on(route, json(200, answer));
    startStore();
    await settle();
    const state = store.getState();
    expect(state).toMatchObject({ status: 'online', error: null, repos: ['shell'], preset: 'balanced' });
    expect(Object.keys(state.loadProblems)).toEqual([list]);
    const problem = state.loadProblems[list as keyof typeof state.loadProblems];
    expect(loadProblem(problem)).toMatch(new RegExp(`^the Supervisor's answer does not fit this console \\(${path.replaceAll('.', '\\.')}: `));
    expect(FakeWebSocket.instances).toHaveLength(1);
    FakeWebSocket.last.open();
    expect(store.getState().streaming).toBe(true);
  });

  it('keeps the tasks it holds while the list does not fit, and clears the problem once it does', async () => {
    supervisor.tasks = [task('t1'), task('t2')];
    startStore();
    await settle();
    supervisor.on('GET /tasks', json(200, { tasks: [task('t1', { state: 'teleporting' }), task('t2')] }));
    FakeWebSocket.last.send({ seq: 1, at: '2024-05-01T12:00:00Z', type: 'task.updated', data: { task: task('t2') } });
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    expect(store.getState()).toMatchObject({ status: 'online' });
    expect(store.getState().tasks.map((t) => t.id)).toEqual(['t1', 't2']);
    expect(loadProblem(store.getState().loadProblems.tasks)).toContain('(tasks.0.state: ');

    // A reconnect that meets the same answer keeps both the tasks and the note.
    store.retryNow();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'online' });
    expect(store.getState().tasks).toHaveLength(2);
    expect(store.getState().loadProblems.tasks).toBeDefined();

    supervisor.on('GET /tasks', json(200, { tasks: [task('t2')] }));
    FakeWebSocket.last.send({ seq: 2, at: '2024-05-01T12:00:00Z', type: 'task.updated', data: { task: task('t2') } });
    await vi.advanceTimersByTimeAsync(150);
    await settle();
    expect(store.getState().tasks.map((t) => t.id)).toEqual(['t2']);
    expect(store.getState().loadProblems).toEqual({});
  });

  it('ignores a slower, older connection attempt that ends after a newer one', async () => {
    let release!: (response: Response) => void;
    supervisor.on('GET /tasks', () => new Promise<Response>((resolve) => (release = resolve)));
    startStore();
    await settle();
    supervisor.on('GET /tasks', json(200, { tasks: [task('fresh')] }));
    store.retryNow();
    await settle();
    release(json(200, { tasks: [task('stale')] }));
    await settle();
    expect(store.getState().tasks.map((t) => t.id)).toEqual(['fresh']);
    expect(FakeWebSocket.instances).toHaveLength(1);
  });
});

describe('heartbeat', () => {
  it.each([
    ['500 stays online', () => json(500, { error: 'internal', message: 'oops' }), 'online'],
    ['404 stays online', () => json(404, { error: 'not_found', message: 'gone' }), 'online'],
    ['502 goes offline', () => json(502, { error: 'bad_gateway', message: 'down' }), 'offline'],
    ['503 goes offline', () => json(503, { error: 'supervisor_unavailable', message: 'down' }), 'offline'],
    ['no connection goes offline', () => Promise.reject(new TypeError('Failed to fetch')), 'offline'],
    ['an invalid answer goes offline', () => json(200, { ok: false }), 'offline'],
  ])('%s', async (_case, answer, status) => {
    startStore();
    await settle();
    supervisor.on('GET /health', answer);
    await vi.advanceTimersByTimeAsync(5000);
    await settle();
    expect(store.getState().status).toBe(status);
  });

  it('counts a heartbeat unanswered for two intervals as an outage and never runs two at once', async () => {
    startStore();
    await settle();
    supervisor.on('GET /health', () => new Promise<Response>(() => {}));
    await vi.advanceTimersByTimeAsync(5000 + 9999);
    expect(supervisor.count('GET /health')).toBe(1);
    expect(store.getState().status).toBe('online');
    await vi.advanceTimersByTimeAsync(1);
    expect(store.getState()).toMatchObject({ status: 'offline', error: 'Cannot reach the Pelkrow dev server' });
  });
});

describe('stream failures', () => {
  it('reopens a failing stream with back-off while the Supervisor stays healthy', async () => {
    startStore();
    await settle();
    const openedAt: number[] = [];
    const start = Date.now();
    for (let i = 0; i < 4; i += 1) {
      const count = FakeWebSocket.instances.length;
      FakeWebSocket.last.fail();
      await settle();
      while (FakeWebSocket.instances.length === count) await vi.advanceTimersByTimeAsync(100);
      openedAt.push(Date.now() - start);
    }
    expect(openedAt).toEqual([1000, 3000, 7000, 15000]);
    expect(store.getState().status).toBe('online');
  });

  it('goes offline when the stream fails and the Supervisor does not answer', async () => {
    startStore();
    await settle();
    supervisor.on('GET /health', new TypeError('Failed to fetch'));
    FakeWebSocket.last.open();
    FakeWebSocket.last.end();
    await settle();
    expect(store.getState()).toMatchObject({ status: 'offline', streaming: false });
  });
});

describe('stop', () => {
  it('leaves no timer behind and ignores work that ends afterwards', async () => {
    startStore();
    await settle();
    await store.loadTask('t1');
    let release!: (response: Response) => void;
    supervisor.on('GET /tasks', () => new Promise<Response>((resolve) => (release = resolve)));
    FakeWebSocket.last.send({ seq: 1, at: '2024-05-01T12:00:00Z', type: 'task.updated', data: { task: task('t1') } });
    await vi.advanceTimersByTimeAsync(150);
    expect(vi.getTimerCount()).toBeGreaterThan(0);

    store.stop();
    expect(vi.getTimerCount()).toBe(0);
    const before = store.getState();
    release(json(200, { tasks: [] }));
    await settle();
    expect(store.getState()).toBe(before);
    expect(FakeWebSocket.last.closedByClient).toBe(true);
  });
});
