import { vi } from 'vitest';
import { ApiClient } from '../../api';
import { loadChecks } from '../../api/client';
import { FakeWebSocket, json, recordingFetch, type SentRequest, useFakeClock } from '../../api/testing/fakes';
import { AT, taskFixture } from '../../records/test-fixtures/tasks';
import type { PelkrowStore } from '../store';

// A Supervisor behind fake fetch and WebSocket: valid default answers for everything the store
// loads, each replaceable per route, and builders for the records the tests send.

export { AT };

// The client loads its route table with its first request; the stores here run on a fake
// clock, which does not wait for module loading, so it is loaded up front.
await loadChecks();

export function task(id: string, overrides: Record<string, unknown> = {}) {
  return { ...taskFixture, id, title: `Task ${id}`, branch: `pelkrow/${id}`, ...overrides };
}

export function usageWindow(endpoint: string, utilization: number) {
  return {
    endpoint,
    state: 'open',
    resetAt: null,
    probeAt: null,
    probeFailures: 0,
    limitedSince: null,
    reason: null,
    usageWindow: null,
    utilization,
    usageResetAt: null,
    pelkrowShare: 0,
    updatedAt: AT,
  };
}

export function qualification(id: string, startedAt: string) {
  return { id, ref: 'local:qwen', state: 'running', report: null, error: null, startedAt, endedAt: null };
}

export const killSwitchOff = { engaged: false, engagedAt: null, by: null };
export const workersIdle = { workers: [{ slot: 1, paused: false, taskId: null }], allPaused: false };

export function event(seq: number, type: string, data: unknown, at = AT) {
  return { seq, at, type, data };
}

/** An event of the task's own list that calls for nothing else. */
export function progress(seq: number, taskId: string) {
  return event(seq, 'step.progress', { taskId, stepId: 's1', message: { type: 'assistant', turn: 1, text: `#${seq}` } });
}

type Answer = Response | Error | ((request: SentRequest) => Response | Promise<Response>);

export class FakeSupervisor {
  readonly requests: SentRequest[];
  readonly client: ApiClient;
  tasks: unknown[] = [task('t1')];
  approvals: unknown[] = [];
  /** Each task's history, served by the replay route. */
  history = new Map<string, unknown[]>();
  private readonly overrides = new Map<string, Answer>();

  constructor() {
    const fake = recordingFetch((request) => this.answer(request));
    this.requests = fake.requests;
    this.client = new ApiClient({ baseUrl: 'http://127.0.0.1:4000', token: 'own-stubs', fetch: fake.fetch, webSocket: FakeWebSocket });
  }

  /** Replaces the answer of "METHOD /path"; an Error is thrown as the fetch failure. */
  on(route: string, answer: Answer): void {
    this.overrides.set(route, answer);
  }

  /** How many requests went to "METHOD /path". */
  count(route: string): number {
    return this.requests.filter((request) => `${request.method} ${request.path}` === route).length;
  }

  private async answer(request: SentRequest): Promise<Response> {
    const route = `${request.method} ${request.path}`;
    const override = this.overrides.get(route);
    if (override instanceof Error) throw override;
    if (typeof override === 'function') return override(request);
    if (override !== undefined) return override.clone();
    return this.standard(request, route);
  }

  private standard(request: SentRequest, route: string): Response {
    switch (route) {
      case 'GET /health':
        return json(200, { ok: true, version: '0.9.0' });
      case 'GET /tasks':
        return json(200, { tasks: this.tasks });
      case 'GET /approvals':
        return json(200, { approvals: this.approvals });
      case 'GET /windows':
        return json(200, { windows: [], parkedTasks: 0 });
      case 'GET /endpoints':
        return json(200, { endpoints: [] });
      case 'GET /repos':
        return json(200, { repos: [{ name: 'shell' }] });
      case 'GET /qualifications':
        return json(200, { qualifications: [] });
      case 'GET /killswitch':
        return json(200, killSwitchOff);
      case 'GET /workers':
        return json(200, workersIdle);
      case 'GET /preset':
        return json(200, { preset: 'balanced' });
      case 'GET /roster':
        return json(200, { workers: [], types: [], problems: [] });
    }
    const replay = /^GET \/tasks\/([^/]+)\/events$/.exec(route);
    if (replay) {
      const since = Number(request.query.get('since'));
      const limit = Number(request.query.get('limit'));
      const events = (this.history.get(decodeURIComponent(replay[1]!)) ?? []) as { seq: number }[];
      return json(200, { events: events.filter((e) => e.seq > since).slice(0, limit) });
    }
    const detail = /^GET \/tasks\/([^/]+)$/.exec(route);
    if (detail) {
      const found = (this.tasks as { id: string }[]).find((t) => t.id === decodeURIComponent(detail[1]!));
      if (found === undefined) return json(404, { error: 'not_found', message: 'No such task' });
      return json(200, { task: found, steps: [], artifacts: [], approvals: [] });
    }
    return json(404, { error: 'not_found', message: `No route ${route}` });
  }
}

/** Lets every pending request and promise chain finish without moving the clock. */
export async function settle(): Promise<void> {
  for (let round = 0; round < 5; round += 1) await vi.advanceTimersByTimeAsync(0);
}

/** A fresh Supervisor on a fake clock with no sockets left from the last test. */
export function freshSupervisor(): FakeSupervisor {
  useFakeClock();
  FakeWebSocket.reset();
  return new FakeSupervisor();
}

export function stopStore(store: PelkrowStore | undefined): void {
  store?.stop();
  vi.useRealTimers();
}
