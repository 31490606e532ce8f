import { type Page } from 'playwright-core';
import { expect, test } from 'vitest';
import { hostedBrowser, OFFLINE_TITLE, pageFetch as fetchFromPage } from './support/browser';
import { waitFor } from './support/standin';

// The built console in headless Chromium, served by the shell's loopback server (the test
// host), with the stand-in Supervisor started through the shell's own start endpoint: the
// store goes from offline to online and a created task's events arrive live on the page.

// Every event of a task's run up to its approval, in the stand-in's order.
const RUN_TO_APPROVAL = [
  'task.created',
  // triage
  'step.started',
  // its plan; it ends
  'artifact.added',
  'step.finished',
  'task.state_changed',
  // the agent starts
  'task.state_changed',
  'step.started',
  'step.progress',
  // first turn
  'step.progress',
  'step.progress',
  // a read, an edit begins
  'step.progress',
  'step.progress',
  'step.progress',
  // the edit ends, a shell command, a compaction
  'step.progress',
  'step.progress',
  'step.progress',
  'step.progress',
  'step.progress',
  'step.progress',
  // the diff, the agent finishes
  'step.progress',
  'artifact.added',
  'step.progress',
  'step.finished',
  // the checks start
  'task.state_changed',
  'step.started',
  // their report and log
  'artifact.added',
  'artifact.added',
  'step.finished',
  // the review starts
  'task.state_changed',
  'step.started',
  'step.progress',
  // the verdict, walkthrough and screenshot
  'step.progress',
  'artifact.added',
  'step.progress',
  'step.finished',
  'artifact.added',
  'artifact.added',
  // the approval
  'task.state_changed',
  'approval.requested',
];

interface Frame {
  seq: number;
  type: string;
  data: Record<string, unknown>;
}

function taskIdOf(event: Frame): unknown {
  const data = event.data as Record<string, { id?: unknown; taskId?: unknown } | unknown>;
  for (const key of ['task', 'step', 'artifact', 'approval']) {
    const record = data[key] as { id?: unknown; taskId?: unknown } | undefined;
    if (record) return key === 'task' ? record.id : record.taskId;
  }
  return data.taskId;
}

// The shell's own endpoints and the API, called from the page as the console calls them.
function pageFetch(page: Page, path: string, init: { method: string; body?: unknown }) {
  return fetchFromPage(page, path, { ...init, headers: { authorization: 'Bearer own-stubs' } });
}

const openHostedPage = hostedBrowser();

test('the console goes online through the shell and shows a new task live', async (ctx) => {
  const { host, page, pageErrors } = await openHostedPage(ctx);

  // Everything the page's own event sockets receive.
  const frames: Frame[] = [];
  const sockets: string[] = [];
  page.on('websocket', (socket) => {
    sockets.push(socket.url());
    socket.on('framereceived', ({ payload }) => frames.push(JSON.parse(String(payload)) as Frame));
  });

  // The session link sets the cookie; then the console, with no Supervisor yet.
  const linked = await page.goto(host.sessionLink);
  expect(linked?.ok(), host.output()).toBe(true);
  await page.goto(`${host.origin}/`);
  await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
  expect(sockets).toEqual([]);
  const statusLine = page.getByLabel('Status line');

  // Started the way the console's start button does it: the shell runs the stand-in.
  const started = await pageFetch(page, '/__pelkrow/shell/supervisor/start', { method: 'POST' });
  expect(started.status, JSON.stringify(started.body)).toBe(202);
  expect(['starting', 'running']).toContain(started.body.state);
  await waitFor(
    'the shell to report the Supervisor running',
    async () => ((await pageFetch(page, '/__pelkrow/shell/supervisor', { method: 'GET' })).body.state === 'running' ? true : undefined),
    30_000,
  );
  const status = (await pageFetch(page, '/__pelkrow/shell/supervisor', { method: 'GET' })).body;
  expect(status).toMatchObject({ state: 'running', ownedByApp: true, error: null });

  // The store retries on its own; online means the lists loaded and the event stream opened.
  await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 30_000 });
  await waitFor('the page to open the event stream', () => (sockets.some((url) => url.includes('/api/v1/events')) ? true : undefined));
  await expect.poll(() => statusLine.textContent(), { timeout: 10_000 }).toContain('connected');

  const title = `Greet from the browser ${Date.now()}`;
  const created = await pageFetch(page, '/api/v1/tasks', { method: 'POST', body: { prompt: title, repo: 'standin/demo' } });
  expect(created.status, JSON.stringify(created.body)).toBe(200);
  const taskId = created.body.id;

  const ofTask = () => frames.filter((event) => taskIdOf(event) === taskId);
  await waitFor('the task to reach its approval on the page', () =>
    ofTask().some((event) => event.type === 'approval.requested') ? true : undefined,
  );
  const events = ofTask();
  expect(events.map((event) => event.type)).toEqual(RUN_TO_APPROVAL);
  const seqs = events.map((event) => event.seq);
  expect(seqs).toEqual([...seqs].sort((a, b) => a - b));
  expect(new Set(seqs).size).toBe(seqs.length);

  // The store put the task into the page, and keeps its row current from the events.
  const row = page.getByRole('link', { name: title });
  await expect.poll(() => row.textContent(), { timeout: 10_000 }).toContain('needs you');
  const approval = events.at(-1)!.data.approval as { id: string };
  const decided = await pageFetch(page, `/api/v1/approvals/${encodeURIComponent(approval.id)}/decide`, {
    method: 'POST',
    body: { decision: 'approve' },
  });
  expect(decided.body.status).toBe('approved');
  await expect.poll(() => row.textContent(), { timeout: 10_000 }).toContain('done');
  expect(pageErrors).toEqual([]);
});
