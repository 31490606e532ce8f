// A windowed list in Chromium: the focus walks on with Tab into rows that were drawn only
// because they are beside the focused one.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { browserSuite } from '../look/testing/browser-suite';
import { CHROMIUM } from '../look/testing/chromium';

describe.skipIf(!existsSync(CHROMIUM))('a windowed list in Chromium', () => {
  const suite = browserSuite(fileURLToPath(new URL('./testing/windowed-list-page.tsx', import.meta.url)));

  it('Tab and Shift+Tab go on to the rows beyond the view, whatever the focus leaves behind', async () => {
    const page = await suite.newPage('http://windowed-list.test/');
    await page.addScriptTag({ content: suite.built().script });
    const buttons = page.locator('.probe-list button');
    await expect.poll(() => buttons.count()).toBeGreaterThan(0);
    const drawn = await buttons.count();
    // The last row in view takes the focus, without scrolling: the next row is drawn beside it.
    await buttons.last().evaluate((button: HTMLElement) => button.focus({ preventScroll: true }));
    await expect.poll(() => buttons.count()).toBe(drawn + 1);
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? null);
    for (let i = 1; i <= 5; i++) {
      await page.keyboard.press('Tab');
      expect(await focused()).toBe(`Item ${drawn + i}`);
    }
    for (let i = 4; i >= 0; i--) {
      await page.keyboard.press('Shift+Tab');
      expect(await focused()).toBe(`Item ${drawn + i}`);
    }
  });
});
