// The agents screen's detail preload asks once per distinct id list, however often the screen
// re-renders, even while the requests keep failing.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bundlePage } from '../../look/testing/browser-page';
import { CHROMIUM, launchChromium } from '../../look/testing/chromium';

describe.skipIf(!existsSync(CHROMIUM))('the detail preload in the browser', () => {
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    const { script } = await bundlePage(fileURLToPath(new URL('./testing/preload-page.tsx', import.meta.url)));
    browser = await launchChromium();
    page = await browser.newPage();
    await page.setContent('<!doctype html><div id="root"></div>');
    await page.addScriptTag({ content: script });
  });

  afterAll(async () => {
    await browser?.close();
  });

  it('does not ask again for failing ids while the list keeps its value', async () => {
    const ticks = () => page.evaluate(() => Number(document.getElementById('tick')?.textContent ?? 0));
    await expect.poll(ticks, { timeout: 10_000 }).toBeGreaterThan(30);
    expect(await page.evaluate(() => window.detailCalls)).toEqual({ a: 1, b: 1 });

    // A new id changes the list: every id still without details is asked for once more.
    await page.evaluate(() => (window.preloadIds = ['a', 'b', 'c']));
    const seen = await ticks();
    await expect.poll(ticks, { timeout: 10_000 }).toBeGreaterThan(seen + 30);
    expect(await page.evaluate(() => window.detailCalls)).toEqual({ a: 2, b: 2, c: 1 });
  });
});
