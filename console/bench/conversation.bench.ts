import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import type { Page } from 'playwright-core';
import { it } from 'vitest';
import { consolePage } from '../e2e/support/console-page';
import { REPO_ROOT } from '../e2e/support/standin';

// The conversation in headless Chromium through the test host: how long a 2,000-block session
// takes from the route change to its rows painted, the longest main-thread task while 1,000
// events a second arrive for an open conversation, and the console's script sizes. Prints
// figures beside their goals and asserts nothing.
//   npx vitest run --config bench/vitest.config.ts bench/conversation.bench.ts

const BLOCKS = 2000;
const RUNS = 5;
const STREAM_RATE = 1000;
const STREAM_SECONDS = 10;
const REFERENCE = { raw: 847_344, brotli: 225_998 };
const AT = '2026-01-01T10:00:00.000Z';

const openConsole = consolePage('bench');

function task(id: string) {
  return {
    id,
    title: `Bench session ${id}`,
    prompt: 'A long session',
    repo: 'standin/demo',
    source: 'manual',
    state: 'in_progress',
    stateReason: null,
    priority: 2,
    checks: [],
    branch: `pelkrow/${id}`,
    createdAt: AT,
    updatedAt: AT,
  };
}

function step(taskId: string) {
  return {
    id: `${taskId}-step`,
    taskId,
    kind: 'agent',
    role: 'coder',
    model: 'local:bench',
    state: 'running',
    inputTokens: 0,
    outputTokens: 0,
    costUsd: 0,
    sessionId: null,
    startedAt: AT,
    endedAt: null,
    error: null,
  };
}

/** The progress message(s) of block i: an assistant line, or a tool call with its result. */
function progress(taskId: string, i: number, seq: number, at: string) {
  const stepId = `${taskId}-step`;
  const wrap = (s: number, message: unknown) => ({ seq: s, at, type: 'step.progress', data: { taskId, stepId, message } });
  if (i % 2 === 0) return [wrap(seq, { type: 'assistant', turn: i, text: `Looking at part ${i} of the change.` })];
  const id = `call-${i}`;
  const args = JSON.stringify({ command: `npm test -- part${i}` });
  return [
    wrap(seq, { type: 'tool_call', turn: i, id, name: 'Bash', args }),
    wrap(seq + 1, { type: 'tool_result', turn: i, id, name: 'Bash', ok: true, preview: `part ${i}: 12 tests passed` }),
  ];
}

function history(taskId: string, blocks: number) {
  const events: unknown[] = [{ seq: 1, at: AT, type: 'step.started', data: { step: step(taskId) } }];
  let seq = 2;
  for (let i = 0; events.length < blocks * 1.5 && i < blocks - 2; i++) {
    const made = progress(taskId, i, seq, AT);
    events.push(...made);
    seq += made.length;
  }
  return events;
}

async function serveTask(page: Page, taskId: string, events: unknown[]) {
  const detail = { task: task(taskId), steps: [step(taskId)], artifacts: [], approvals: [] };
  await page.route(`**/api/v1/tasks/${taskId}`, (route) => route.fulfill({ json: detail }));
  await page.route(`**/api/v1/tasks/${taskId}/events*`, (route) => {
    const since = Number(new URL(route.request().url()).searchParams.get('since') ?? 0);
    return route.fulfill({ json: { events: events.filter((e) => (e as { seq: number }).seq > since) } });
  });
  await page.route(`**/api/v1/tasks/${taskId}/ledger`, (route) => route.fulfill({ status: 404, json: { error: { code: 'not_found', message: 'none' } } }));
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;

it('a 2,000-block session: route change to rows painted', async (ctx) => {
  const console = await openConsole(ctx, 'dark');
  const { page } = console;
  const ids = Array.from({ length: RUNS }, (_, i) => `bench-${i}`);
  for (const id of ids) await serveTask(page, id, history(id, BLOCKS));
  await page.getByText('What should Pelkrow work on?').waitFor();
  if (process.env.NOWS) await page.evaluate(() => localStorage.setItem('pelkrow.workspace', 'closed'));
  if (process.env.NOWS) { await page.reload(); await page.getByText('What should Pelkrow work on?').waitFor(); }
  // From the route change until the transcript's rows are in the page and a frame has been drawn.
  const open = (id: string) =>
    page.evaluate(
      (id) =>
        new Promise<{ ms: number; fetched: number }>((resolve) => {
          const began = performance.now();
          const painted = () => {
            const rows = document.querySelector('[role=log] .thread__rows');
            if (rows === null || rows.childElementCount < 40) return false;
            requestAnimationFrame(() =>
              setTimeout(() => {
                const ms = performance.now() - began;
                // When the task's own answers had all arrived (0 when it was loaded before).
                const answers = performance
                  .getEntriesByType('resource')
                  .filter((entry) => entry.name.includes(`/api/v1/tasks/${id}`) && entry.startTime >= began) as PerformanceResourceTiming[];
                const fetched = answers.reduce((last, entry) => Math.max(last, entry.responseEnd - began), 0);
                resolve({ ms, fetched });
              }, 0),
            );
            return true;
          };
          const observer = new MutationObserver(() => {
            if (painted()) observer.disconnect();
          });
          observer.observe(document.body, { childList: true, subtree: true });
          window.location.hash = `#/tasks/${id}`;
        }),
      id,
    );
  const home = async () => {
    await page.evaluate(() => (window.location.hash = '#/'));
    await page.getByText('What should Pelkrow work on?').waitFor();
  };
  // First visits fetch and check the task and its 3,000 events; later ones find them in the store.
  const cold: number[] = [];
  const coldAfterFetch: number[] = [];
  const warm: number[] = [];
  for (const id of ids) {
    await home();
    const { ms, fetched } = await open(id);
    cold.push(ms);
    coldAfterFetch.push(ms - fetched);
  }
  for (const id of ids) {
    await home();
    warm.push((await open(id)).ms);
  }
  const list = (values: number[]) => values.map((t) => t.toFixed(1)).join(', ');
  const blocks = await page.evaluate(() => document.querySelector('[role=log] button')?.textContent ?? '');
  process.stdout.write(
    `\n${BLOCKS}-block session, route change to rows painted (goal under 100 ms): ` +
      `loaded before, median ${median(warm).toFixed(1)} ms of ${list(warm)}; ` +
      `first visit with its fetch and checks, median ${median(cold).toFixed(1)} ms of ${list(cold)}` +
      ` (of which after the last answer arrived: median ${median(coldAfterFetch).toFixed(1)} ms); ${blocks}\n`,
  );
});

it('1,000 events a second into an open conversation for 10 s: the longest main-thread task', async (ctx) => {
  const console = await openConsole(ctx, 'dark');
  const { page } = console;
  const taskId = 'bench-live';
  const base = history(taskId, 200);
  await serveTask(page, taskId, base);
  let seq = 10_000_000;
  let socket: { send(text: string): void } | null = null;
  await page.routeWebSocket(/\/api\/v1\/events/, (ws) => {
    socket = ws;
  });
  // The page opened its stream before the route existed; a reload opens it through the route.
  await page.reload();
  await page.getByText(/What should Pelkrow work on\?|The Supervisor is not running/).first().waitFor();
  await page.evaluate((id) => (window.location.hash = `#/tasks/${id}`), taskId);
  await page.getByRole('log', { name: /^Transcript of / }).waitFor();
  await page.evaluate(() => {
    const w = window as unknown as { __longest: number; __tasks: number };
    w.__longest = 0;
    w.__tasks = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        w.__tasks += 1;
        w.__longest = Math.max(w.__longest, entry.duration);
      }
    }).observe({ type: 'longtask' });
  });
  const began = Date.now();
  let sent = 0;
  let i = 0;
  while (Date.now() - began < STREAM_SECONDS * 1000) {
    const due = Math.floor(((Date.now() - began) / 1000) * STREAM_RATE);
    while (sent < due) {
      const at = new Date().toISOString();
      for (const event of progress(taskId, i++, seq, at)) {
        socket?.send(JSON.stringify(event));
        seq += 1;
        sent += 1;
      }
    }
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
  await page.waitForTimeout(500);
  const { longest, tasks, rows } = await page.evaluate(() => {
    const w = window as unknown as { __longest: number; __tasks: number };
    return { longest: w.__longest, tasks: w.__tasks, rows: document.querySelector('[role=log] .thread__rows')?.childElementCount ?? 0 };
  });
  process.stdout.write(
    `\n${sent} events in ${STREAM_SECONDS} s into an open conversation: longest main-thread task ` +
      // The page reports only tasks of 50 ms and more.
      `${tasks === 0 ? 'under 50 ms' : `${longest.toFixed(1)} ms`} (goal under 50 ms; ${tasks} tasks of 50 ms or more); ${rows} rows on the page\n`,
  );
});

it('script size', () => {
  const assets = path.join(REPO_ROOT, 'dist', 'assets');
  const scripts = fs.readdirSync(assets).filter((name) => name.endsWith('.js'));
  const html = fs.readFileSync(path.join(REPO_ROOT, 'dist', 'index.html'), 'utf8');
  const entry = scripts.find((name) => html.includes(`/assets/${name}`));
  const size = (name: string) => {
    const raw = fs.readFileSync(path.join(assets, name));
    const brotli = zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } });
    return { raw: raw.length, brotli: brotli.length };
  };
  const first = entry === undefined ? { raw: 0, brotli: 0 } : size(entry);
  const total = scripts.map(size).reduce((sum, s) => ({ raw: sum.raw + s.raw, brotli: sum.brotli + s.brotli }), { raw: 0, brotli: 0 });
  process.stdout.write(
    `\nfirst-paint chunk ${entry}: ${first.raw} B raw / ${first.brotli} B brotli (${kb(first.brotli)}; goal ≤ 150 KB brotli)\n` +
      `all ${scripts.length} scripts: ${total.raw} B raw / ${total.brotli} B brotli` +
      ` (reference ${REFERENCE.raw} B raw / ${REFERENCE.brotli} B brotli)\n`,
  );
});
