import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { it } from 'vitest';
import { CHROMIUM, launchChromium } from '../src/look/testing/chromium';
import { bundlePage } from '../src/look/testing/browser-page';
import { bigDiff } from './diff/big-diff';

// The 10,000-line diff's first render in Chromium: parse, highlight and React's commit, then
// the frame that paints it, with the console's style sheet. Median of 5, each on a fresh view
// of a fresh text. Goal: under 200 ms.

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

it.skipIf(!existsSync(CHROMIUM))('first render of a 10,000-line diff in Chromium', async () => {
  const { script, css } = await bundlePage(fileURLToPath(new URL('./diff/page.tsx', import.meta.url)));
  const browser = await launchChromium();
  try {
    const page = await browser.newPage({ viewport: { width: 1400, height: 900 } });
    await page.route('http://bench.test/', (route) =>
      route.fulfill({ contentType: 'text/html', body: '<!doctype html><div id="root"></div>' }),
    );
    await page.goto('http://bench.test/');
    await page.addStyleTag({ content: css });
    await page.addScriptTag({ content: script });
    const text = bigDiff();
    const runs: { renderMs: number; paintMs: number; rows: number; allMs: number; allRows: number }[] = [];
    for (let run = 0; run < 6; run++) {
      // A different text each time, so nothing is remembered from the run before.
      const result = await page.evaluate((t) => window.diffBench!.render(t), `${text}${'\n'.repeat(run + 1)}`);
      if (run > 0) runs.push(result);
    }
    console.log(
      [
        `10,000-line diff in 25 files, in Chromium (median of ${runs.length}):`,
        `first frame (${runs[0]!.rows} table rows): parse + highlight + React commit ${median(runs.map((r) => r.renderMs)).toFixed(1)} ms`,
        `first frame painted:                      ${median(runs.map((r) => r.paintMs)).toFixed(1)} ms   (goal under 200 ms)`,
        `every file in (${runs[0]!.allRows} rows), frame by frame:  ${median(runs.map((r) => r.allMs)).toFixed(1)} ms`,
      ].join('\n'),
    );
  } finally {
    await browser.close();
  }
});
