import { test } from 'vitest';
import { screenPages } from '../e2e/support/screen-page';

// Figures of the usage view and the settings search in headless Chromium behind the test host
// and the stand-in; printed beside their goals, asserted nowhere.
//   npx vitest run --config bench/vitest.config.ts bench/settings-models.bench.ts

process.env.PELKROW_STANDIN_USAGE_MODELS = '12';
const RUNS = 5;
const openScreen = screenPages('bench');

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (ms: number) => `${ms.toFixed(1)} ms`;

test('usage view over 30 days of 12 models, and the settings search', async (ctx) => {
  const { page, go } = await openScreen(ctx, 'dark');

  // Route change to painted: the hash changes, the charts are drawn and a frame has gone out.
  const routeRuns: number[] = [];
  const periodRuns: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await go('#/agents');
    await page.getByRole('heading', { name: 'Agents' }).waitFor();
    routeRuns.push(
      await page.evaluate(async () => {
        const start = performance.now();
        window.location.hash = '#/usage';
        for (;;) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          if (document.querySelector('[aria-label="Spend per day"] svg') !== null) break;
        }
        await new Promise((resolve) => setTimeout(resolve, 0));
        return performance.now() - start;
      }),
    );
    periodRuns.push(
      await page.evaluate(async () => {
        const start = performance.now();
        const button = [...document.querySelectorAll('button')].find((entry) => entry.textContent === '30 days')!;
        button.click();
        for (;;) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          const label = document.querySelector('[aria-label="Tokens per day"] svg')?.getAttribute('aria-label') ?? '';
          if (label.includes('last 30 days')) break;
        }
        await new Promise((resolve) => setTimeout(resolve, 0));
        return performance.now() - start;
      }),
    );
  }
  const models = await page.locator('table[class="table"] tbody tr').count();

  // A keystroke in the settings search to the filtered list painted.
  await go('#/settings/claude');
  const search = page.getByLabel('Search settings');
  await search.waitFor();
  await search.focus();
  await page.evaluate(() => {
    const times: number[] = [];
    (window as unknown as { __keyTimes: number[] }).__keyTimes = times;
    window.addEventListener(
      'keydown',
      () => {
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => times.push(performance.now() - start), 0));
      },
      true,
    );
  });
  for (const word of ['budget', 'mcp', 'login', 'fix loops']) {
    await search.fill('');
    await page.keyboard.type(word, { delay: 30 });
  }
  await page.waitForTimeout(50);
  const keys = await page.evaluate(() => (window as unknown as { __keyTimes: number[] }).__keyTimes);

  console.log(
    [
      `usage view, ${models} models in the table:`,
      `  route change to painted (7 days): median ${fmt(median(routeRuns))} of ${RUNS} [${routeRuns.map(fmt).join(', ')}]; goal under 100 ms`,
      `  30 days chosen to painted (fetch included): median ${fmt(median(periodRuns))} of ${RUNS} [${periodRuns.map(fmt).join(', ')}]; goal under 100 ms`,
      `settings search: keystroke to filtered list painted: median ${fmt(median(keys))}, worst ${fmt(Math.max(...keys))} over ${keys.length} keys; goal under 16 ms`,
    ].join('\n'),
  );
});
