// A screen that fails, while rendering or while its chunk loads, stays inside its own area:
// the frame beside it keeps working and "Try again" mounts the screen afresh.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bundlePage } from '../look/testing/browser-page';
import { CHROMIUM, launchChromium } from '../look/testing/chromium';

describe.skipIf(!existsSync(CHROMIUM))('the screen boundary in the browser', () => {
  let browser: Browser;
  let page: Page;
  const pageErrors: string[] = [];

  beforeAll(async () => {
    const { script } = await bundlePage(fileURLToPath(new URL('./testing/boundary-page.tsx', import.meta.url)));
    browser = await launchChromium();
    page = await browser.newPage();
    page.on('pageerror', (error) => pageErrors.push(error.message));
    await page.setContent('<!doctype html><div id="root"></div>');
    await page.addScriptTag({ content: script });
  });

  afterAll(async () => {
    await browser?.close();
  });

  it('shows the failure in place of the screen and keeps the frame alive', async () => {
    const flaky = page.locator('#flaky [role="alert"]');
    await flaky.waitFor();
    expect(await flaky.textContent()).toContain('The Agents screen failed');
    expect(await flaky.textContent()).toContain('the task list is not an array');
    const missing = page.locator('#missing [role="alert"]');
    await missing.waitFor();
    expect(await missing.textContent()).toContain('Failed to fetch dynamically imported module');

    await page.click('#frame');
    expect(await page.textContent('#frame')).toBe('frame 1');

    await page.evaluate(() => {
      window.screenBroken = false;
    });
    await page.locator('#flaky').getByRole('button', { name: 'Try again' }).click();
    await page.locator('#screen-ok').waitFor();
    expect(await page.locator('#flaky [role="alert"]').count()).toBe(0);
    expect(pageErrors).toEqual([]);
  });
});
