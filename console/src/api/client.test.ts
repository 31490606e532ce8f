import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiClient, createApiClient } from './client';
import { artifactContentUrl, readConnection } from './connection';
import { ApiError } from './errors';
import { json, recordingFetch, type FetchHandler } from './testing/fakes';
import { taskFixture as task } from '../records/test-fixtures/tasks';

const workers = { workers: [{ slot: 3, paused: true, taskId: null }], allPaused: false };

function clientWith(handler: FetchHandler, baseUrl = 'http://127.0.0.1:4000') {
  const fake = recordingFetch(handler);
  return { client: new ApiClient({ baseUrl, token: 'tok', fetch: fake.fetch }), requests: fake.requests };
}

describe('requests', () => {
  it('joins a base address with trailing slashes to the API path with one slash', async () => {
    const { client, requests } = clientWith(() => json(200, { ok: true, version: '1.2.0' }), 'http://127.0.0.1:4000///');
    await expect(client.health()).resolves.toEqual({ ok: true, version: '1.2.0' });
    expect(requests[0]!.url).toBe('http://127.0.0.1:4000/api/v1/health');
  });

  it('percent-encodes path parameters so they never split the path', async () => {
    const { client, requests } = clientWith(() => json(200, task));
    await client.pauseTask('a/b c?');
    expect(requests[0]!.url).toBe('http://127.0.0.1:4000/api/v1/tasks/a%2Fb%20c%3F/pause');
  });

  it.each([
    ['empty', (c: ApiClient) => c.getTask(''), 'id'],
    ['"."', (c: ApiClient) => c.getTask('.'), 'id'],
    ['".." that would turn a follow-up cancel into a task cancel', (c: ApiClient) => c.cancelFollowUp('t1', '..'), 'followUpId'],
    ['undefined', (c: ApiClient) => c.getTask(undefined as unknown as string), 'id'],
  ])('refuses a path parameter that is %s before sending anything', async (_case, call, name) => {
    const { client, requests } = clientWith(() => json(200, task));
    await expect(call(client)).rejects.toThrow(`Missing path parameter "${name}"`);
    expect(requests).toHaveLength(0);
  });

  it.each([
    ['no arguments: no "?"', (c: ApiClient) => c.listEgress(), '/egress'],
    ['a task state left out', (c: ApiClient) => c.listTasks(), '/tasks'],
    ['false as text', (c: ApiClient) => c.listEgress({ denied: false, limit: 5 }), '/egress?denied=false&limit=5'],
    ['true as text', (c: ApiClient) => c.listAutomationRuns({ all: true }), '/automations/runs?all=true'],
    ['options after q, space as "+"', (c: ApiClient) => c.searchCodeIndex('shell', 'a b', { limit: 3 }), '/repos/shell/index/search?q=a+b&limit=3'],
    ['an empty image source', (c: ApiClient) => c.checkImageRelease(''), '/images/release'],
  ])('builds the query: %s', async (_case, call, target) => {
    const { client, requests } = clientWith(() => json(500, {}));
    await call(client).catch(() => undefined);
    expect(requests[0]!.url).toBe(`http://127.0.0.1:4000/api/v1${target}`);
  });

  it('sends content-type and a JSON body only when there is a body', async () => {
    const answers: Record<string, unknown> = { '/workers': workers, '/tasks/t1/steer': { delivery: 'now' } };
    const { client, requests } = clientWith((request) => json(200, answers[request.path] ?? task));
    await client.listWorkers();
    await client.pauseTask('t1');
    await client.answerTask('t1', 'yes');
    await client.steerTask('t1', 'look at the tests');
    const [get, bare, answered, steered] = requests;
    expect(get!.headers).toEqual({ authorization: 'Bearer tok' });
    expect([bare!.method, bare!.headers, bare!.body]).toEqual(['POST', { authorization: 'Bearer tok' }, undefined]);
    expect(answered!.headers).toEqual({ authorization: 'Bearer tok', 'content-type': 'application/json' });
    expect(answered!.body).toBe('{"answer":"yes"}');
    expect(steered!.body).toBe('{"message":"look at the tests"}');
  });

  it('posts pauseWorkers to the all-slots route without a slot and to the slot route with one', async () => {
    const { client, requests } = clientWith(() => json(200, workers));
    await client.pauseWorkers();
    await client.pauseWorkers(3);
    await client.resumeWorkers(3);
    expect(requests.map((r) => `${r.method} ${r.path}`)).toEqual([
      'POST /workers/pause',
      'POST /workers/3/pause',
      'POST /workers/3/resume',
    ]);
  });
});

describe('answers', () => {
  it.each([
    ['an empty body: the status text', () => new Response('', { status: 500, statusText: 'Internal Server Error' }), 500, 'http_error', 'Internal Server Error', undefined],
    ['an HTML page: the page', () => new Response('<h1>Not here</h1>', { status: 404, statusText: 'Not Found' }), 404, 'http_error', '<h1>Not here</h1>', undefined],
    ['JSON of another shape: the text', () => new Response('{"oops":1}', { status: 400 }), 400, 'http_error', '{"oops":1}', undefined],
    ['an error body: its code, text and details', () => json(409, { error: 'conflict', message: 'Task has ended', details: { state: 'done' } }), 409, 'conflict', 'Task has ended', { state: 'done' }],
  ])('turns a failing answer with %s into an ApiError', async (_case, answer, status, code, message, details) => {
    const { client } = clientWith(answer);
    const error = await client.getTask('t1').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ name: 'ApiError', status, code, message });
    expect((error as ApiError).details).toEqual(details);
  });

  it('validates answers: extra members dropped, defaults filled, a mismatch is not an ApiError', async () => {
    const { client } = clientWith((request) =>
      request.path === '/tasks' ? json(200, { tasks: [{ ...task, secretField: 1 }] }) : json(200, { ok: true }),
    );
    const { tasks } = await client.listTasks();
    expect(tasks[0]).not.toHaveProperty('secretField');
    expect(tasks[0]).toMatchObject({ mode: 'auto_edit', ticket: null, pullRequest: null, base: null });
    const mismatch = await client.health().catch((e: unknown) => e);
    expect(mismatch).toBeInstanceOf(Error);
    expect(mismatch).not.toBeInstanceOf(ApiError);
  });

  it('reads raw routes as text, even text that looks like broken JSON', async () => {
    const { client, requests } = clientWith(() => new Response('{not json', { status: 200 }));
    await expect(client.artifactContent('f 1')).resolves.toBe('{not json');
    await expect(client.ticketAttachment('k1', 'a1')).resolves.toBe('{not json');
    expect(requests.map((r) => r.path)).toEqual(['/artifacts/f%201/content', '/tickets/k1/attachments/a1']);
  });

  it("passes the platform's own error through when the request cannot be made", async () => {
    const failure = new TypeError('Failed to fetch');
    const { client } = clientWith(() => Promise.reject(failure));
    await expect(client.health()).rejects.toBe(failure);
  });
});

describe('connection', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('uses the page origin and the placeholder token unless the page global is set', () => {
    vi.stubGlobal('window', { location: { origin: 'http://127.0.0.1:5000' }, __PELKROW_CONNECTION__: null });
    expect(readConnection()).toEqual({ baseUrl: 'http://127.0.0.1:5000', token: 'own-stubs' });
    const override = { baseUrl: 'http://10.0.0.2:7000', token: 'real' };
    vi.stubGlobal('window', { location: { origin: 'http://127.0.0.1:5000' }, __PELKROW_CONNECTION__: override });
    expect(readConnection()).toBe(override);
    expect(createApiClient().connection).toBe(override);
  });

  it('links artifacts only for pages behind the shell', () => {
    expect(artifactContentUrl('a b', { baseUrl: 'http://127.0.0.1:5000', token: 'own-stubs' })).toBe(
      'http://127.0.0.1:5000/api/v1/artifacts/a%20b/content',
    );
    expect(artifactContentUrl('a b', { baseUrl: 'http://127.0.0.1:5000', token: 'real' })).toBeNull();
  });
});

describe('the route table, loaded with the first request', () => {
  // A fresh copy of the client module each time: the table is loaded once per page.
  async function freshClient() {
    vi.resetModules();
    const module = await import('./client');
    const { FakeWebSocket } = await import('./testing/fakes');
    FakeWebSocket.reset();
    let release = () => {};
    module.holdChecksUntil(new Promise<void>((resolve) => (release = resolve)));
    const fake = recordingFetch(() => json(200, { ok: true, version: '1.2.0' }));
    const client = new module.ApiClient({ baseUrl: 'http://h', token: 'tok', fetch: fake.fetch, webSocket: FakeWebSocket });
    return { client, requests: fake.requests, sockets: FakeWebSocket.instances, release, loadChecks: module.loadChecks };
  }
  const aWhile = () => new Promise((resolve) => setTimeout(resolve, 30));

  it('sends nothing while the table is held back, then sends and reads the answer', async () => {
    const { client, requests, release } = await freshClient();
    const answer = client.health();
    await aWhile();
    expect(requests).toHaveLength(0);
    release();
    await expect(answer).resolves.toEqual({ ok: true, version: '1.2.0' });
    expect(requests.map((r) => r.url)).toEqual(['http://h/api/v1/health']);
  });

  it('opens a stream asked for before the table once it has loaded, and never one closed before that', async () => {
    const { client, sockets, release, loadChecks } = await freshClient();
    const onEvent = vi.fn();
    client.subscribe({ onEvent, since: 7 });
    client.subscribe({ onEvent }).close();
    await aWhile();
    expect(sockets).toHaveLength(0);
    release();
    await loadChecks();
    expect(sockets.map((s) => s.url)).toEqual(['ws://h/api/v1/events?since=7']);
    sockets[0]!.open();
    sockets[0]!.send({ seq: 1, at: '2024-05-01T12:00:00Z', type: 'killswitch.changed', data: { state: { engaged: true, engagedAt: null, by: null } } });
    expect(onEvent).toHaveBeenCalledWith(expect.objectContaining({ seq: 1, type: 'killswitch.changed' }));
  });

  it('fails requests and streams with the loading error when the table cannot load, and tries again later', async () => {
    const { client, requests, release } = await freshClient();
    vi.doMock('./checks', () => {
      throw new Error('chunk unreachable');
    });
    release();
    const onError = vi.fn();
    client.subscribe({ onEvent: () => {}, onError });
    // The test runner wraps the loader's error in its own; the page gets the browser's.
    const failure = await client.health().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(Error);
    expect(onError).toHaveBeenCalledWith(failure);
    vi.doUnmock('./checks');
    await expect(client.health()).resolves.toEqual({ ok: true, version: '1.2.0' });
    expect(requests).toHaveLength(1);
  });
});
