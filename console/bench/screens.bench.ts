import { type Page } from 'playwright-core';
import { it } from 'vitest';
import { hostedBrowser } from '../e2e/support/browser';
import { onlineConsole } from '../e2e/support/console-page';

// The agents screen with 500 tasks and the code browser on a 20,000-line file, in headless
// Chromium behind the test host against the stand-in's demo world. Prints the medians of five
// runs beside their goals; asserts nothing. Needs the console built and the test host:
//   npx vitest run --config bench/vitest.config.ts bench/screens.bench.ts

const RUNS = 5;
// PELKROW_BENCH_TASKS=15 measures the demo world alone, the floor of the same paths.
const TASKS = Math.max(15, Number(process.env.PELKROW_BENCH_TASKS ?? 500));
// The demo world holds 15 tasks of its own.
const DEMO = { PELKROW_STANDIN_DEMO: '1', PELKROW_STANDIN_DEMO_TASKS: String(TASKS - 15) };

// Notes when each event reaches the page, before the console's own handler sees it.
const EVENT_CLOCK = `
  window.__eventAt = {};
  const Native = window.WebSocket;
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (message) => {
        try {
          const event = JSON.parse(message.data);
          window.__eventAt[event.type + ':' + (event.data && event.data.taskId)] = performance.now();
        } catch {}
      });
    }
  };
`;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const print = (what: string, values: number[], goal: string) =>
  console.log(`${what}: median ${median(values).toFixed(1)} ms of ${values.map((v) => v.toFixed(1)).join(', ')} (goal ${goal})`);

/** Milliseconds from setting the hash until the selector shows and the next frame is painted. */
function routeToPainted(page: Page, hash: string, selector: string, count: number): Promise<number> {
  return page.evaluate(
    ({ hash, selector, count }) =>
      new Promise<number>((resolve) => {
        const began = performance.now();
        window.location.hash = hash;
        const check = () => {
          if (document.querySelectorAll(selector).length >= count) {
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - began), 0));
          } else requestAnimationFrame(check);
        };
        check();
      }),
    { hash, selector, count },
  );
}

const openHostedPage = hostedBrowser();

it('agents screen with 500 tasks, and the code browser on a 20,000-line file', async (ctx) => {
  const { page } = await onlineConsole(openHostedPage, ctx, 'dark', 'bench-', DEMO);
  // The console's socket must be made after the clock is set: reload with it in place.
  await page.addInitScript(EVENT_CLOCK);
  await page.reload();
  await page.getByLabel('Status line').getByText('connected').waitFor({ timeout: 30_000 });
  // The grid holds every task that is not over (or that is paused).
  const shown = await page.evaluate(async () => {
    const { tasks } = (await (await fetch('/api/v1/tasks')).json()) as { tasks: { state: string; pausedAt: string | null }[] };
    return tasks.filter((task) => task.pausedAt !== null || !['done', 'failed', 'cancelled'].includes(task.state)).length;
  });
  await page.evaluate(() => (window.location.hash = '#/agents'));
  await page.locator('.agent-card').nth(shown - 1).waitFor({ state: 'attached', timeout: 60_000 });

  const route: number[] = [];
  const all: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await routeToPainted(page, '#/inbox', '.inbox__list', 1);
    route.push(await routeToPainted(page, '#/agents', '.agent-card', 1));
    await routeToPainted(page, '#/inbox', '.inbox__list', 1);
    all.push(await routeToPainted(page, '#/agents', '.agent-card', shown));
  }
  const cards = await page.locator('.agent-card').count();
  print(`agents screen, ${TASKS} tasks (${cards} cards): route change to the first cards painted`, route, 'under 100 ms');
  print(`agents screen, ${TASKS} tasks (${cards} cards): route change to every card in the page`, all, 'none; the grid grows after the first paint');

  const update: number[] = [];
  const changed: number[] = [];
  const running = await page.evaluate(
    (n) =>
      [...document.querySelectorAll('.agent-card--running')]
        .slice(-n)
        .map((card) => card.getAttribute('aria-labelledby')!.slice('agent-card-'.length)),
    RUNS,
  );
  for (const id of running) {
    const { painted, inPage } = await page.evaluate(
      (id) =>
        new Promise<{ painted: number; inPage: number }>((resolve, reject) => {
          const card = document.querySelector(`[aria-labelledby="agent-card-${CSS.escape(id)}"]`);
          if (card === null) return reject(new Error(`no card for ${id}`));
          const observer = new MutationObserver(() => {
            if (!card.classList.contains('agent-card--paused')) return;
            observer.disconnect();
            const at = (window as unknown as { __eventAt: Record<string, number> }).__eventAt[`task.paused:${id}`]!;
            const inPage = performance.now() - at;
            requestAnimationFrame(() => setTimeout(() => resolve({ painted: performance.now() - at, inPage }), 0));
          });
          observer.observe(card, { attributes: true, attributeFilter: ['class'] });
          void fetch(`/api/v1/tasks/${encodeURIComponent(id)}/pause`, { method: 'POST' });
        }),
      id,
    );
    update.push(painted);
    changed.push(inPage);
  }
  print(`agents screen, ${TASKS} tasks: one task.paused event to painted`, update, 'under 16 ms');
  print(`agents screen, ${TASKS} tasks: of which until the card changed in the page`, changed, 'none; the rest waits for the frame');

  await page.evaluate(() => (window.location.hash = '#/code/standin%2Fdemo/src/index.ts'));
  await page.getByRole('region', { name: 'Contents of src/index.ts' }).waitFor({ timeout: 20_000 });
  await page.getByRole('treeitem', { name: 'data/', exact: true }).click();
  const open: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await page.getByRole('treeitem', { name: 'index.ts', exact: true }).click();
    await page.getByRole('region', { name: 'Contents of src/index.ts' }).waitFor();
    open.push(
      await page.evaluate(
        () =>
          new Promise<number>((resolve) => {
            const row = [...document.querySelectorAll('[role="treeitem"]')].find((item) => item.getAttribute('title') === 'src/data/zip-codes.ts');
            const began = performance.now();
            (row as HTMLElement).click();
            const check = () => {
              if (document.getElementById('code-L20480') !== null) {
                requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - began), 0));
              } else requestAnimationFrame(check);
            };
            check();
          }),
      ),
    );
  }
  print('code browser: 20,480-line file from click to painted', open, 'under 300 ms');
});
