// Every modal owns the keyboard while open: the focus stays inside, busy or not; Escape is
// handled once, by the modal; no key reaches the page's listeners. And the focus never falls
// to <body> when the control that had it goes away.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { bundlePage } from '../look/testing/browser-page';
import { CHROMIUM, launchChromium } from '../look/testing/chromium';

describe.skipIf(!existsSync(CHROMIUM))('modals and focus in the browser', () => {
  let browser: Browser;
  let page: Page;
  let script: string;
  const pageErrors: string[] = [];

  beforeAll(async () => {
    ({ script } = await bundlePage(fileURLToPath(new URL('./testing/modal-page.tsx', import.meta.url))));
    browser = await launchChromium();
    page = await browser.newPage();
    page.on('pageerror', (error) => pageErrors.push(error.message));
  });

  beforeEach(async () => {
    await page.setContent('<!doctype html><div id="root"></div>');
    await page.addScriptTag({ content: script });
    await page.getByRole('button', { name: 'Open confirm' }).waitFor();
  });

  afterAll(async () => {
    await browser?.close();
    expect(pageErrors).toEqual([]);
  });

  const active = () =>
    page.evaluate(() => {
      const element = document.activeElement;
      if (element === null || element === document.body) return 'body';
      return element.getAttribute('aria-label') ?? element.textContent?.trim() ?? element.tagName;
    });
  const pageKeys = () => page.evaluate(() => window.pageKeys.length);

  it('a busy confirmation keeps the focus and takes Escape without closing or reaching the page', async () => {
    await page.getByRole('button', { name: 'Open confirm' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Stop every agent?' });
    await expect.poll(active).toBe('Cancel');
    const before = await pageKeys();
    // Tab cycles between the two buttons and never leaves.
    await page.keyboard.press('Tab');
    expect(await active()).toBe('Stop everything');
    await page.keyboard.press('Tab');
    expect(await active()).toBe('Cancel');
    await page.keyboard.press('Shift+Tab');
    expect(await active()).toBe('Stop everything');

    await page.keyboard.press('Enter');
    await dialog.getByRole('button', { name: 'Working…' }).waitFor();
    // The disabled button drops the focus; the dialog keeps it.
    await expect.poll(() => dialog.evaluate((element) => element === document.activeElement)).toBe(true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
    await page.keyboard.press('k');
    expect(await dialog.isVisible()).toBe(true);
    expect(await pageKeys()).toBe(before);
    expect(await page.evaluate(() => window.agentStops)).toBe(0);

    // A failure shows in the dialog, which is usable again.
    await page.evaluate(() => window.finishConfirm(false));
    await dialog.getByRole('alert').getByText('The Supervisor refused').waitFor();
    await page.keyboard.press('Tab');
    expect(['Cancel', 'Stop everything']).toContain(await active());
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await active()).toBe('Open confirm');
    expect(await pageKeys()).toBe(before);
  });

  it('a click on the dialog text then Escape closes the dialog only; the agent is not stopped', async () => {
    await page.getByRole('button', { name: 'Open confirm' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Stop every agent?' });
    await dialog.getByText('Every agent stops.').click();
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => window.agentStops)).toBe(0);
    expect(await pageKeys()).toBe(0);
  });

  it('the palette keeps Tab inside, Escape closes only it, Enter acts in it and not on the page', async () => {
    await page.getByRole('button', { name: 'Open palette' }).click();
    const palette = page.getByRole('dialog', { name: 'Go to' });
    await expect.poll(active).toBe('Search screens, settings and actions');
    for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
    expect(await active()).toBe('Search screens, settings and actions');
    await page.keyboard.type('shortcuts');
    await page.keyboard.press('Enter');
    await palette.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => window.paletteActions)).toEqual(['shortcuts']);
    expect(await pageKeys()).toBe(0);

    await page.getByRole('button', { name: 'Open palette' }).click();
    await palette.waitFor();
    await page.keyboard.press('Escape');
    await palette.waitFor({ state: 'detached' });
    expect(await active()).toBe('Open palette');
    expect(await pageKeys()).toBe(0);
  });

  it('the shortcuts list holds the focus on Close and gives it back', async () => {
    await page.getByRole('button', { name: 'Open shortcuts' }).click();
    const dialog = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await expect.poll(active).toBe('Close');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    expect(await active()).toBe('Close');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await active()).toBe('Open shortcuts');
    expect(await pageKeys()).toBe(0);
  });

  it('a decided card passes the focus to the next card, then to the prompt box', async () => {
    await page.getByRole('button', { name: 'Approve first' }).focus();
    await page.keyboard.press('Enter');
    await expect.poll(active).toBe('Card second');
    await page.keyboard.press('Tab');
    expect(await active()).toBe('Approve second');
    await page.keyboard.press('Enter');
    await expect.poll(active).toBe('Prompt');
  });

  it('the file tree leaves the filter alone after a move onto the row it is on', async () => {
    const tree = page.getByRole('tree', { name: 'Files of demo' });
    const filter = page.getByRole('searchbox', { name: 'Filter files' });
    for (const key of ['Home', 'End', 'ArrowDown']) {
      await tree.getByRole('treeitem').first().click();
      if (key === 'ArrowDown') await page.keyboard.press('End');
      await page.keyboard.press(key);
      await filter.click();
      await filter.fill('');
      await page.keyboard.type('zipc');
      expect(await filter.inputValue(), key).toBe('zipc');
      expect(await active(), key).toBe('Filter files');
      await filter.fill('');
    }
  });

  it('one stop-all question at a time, and one pause-all run for every place that offers it', async () => {
    await page.getByRole('button', { name: 'Stop all' }).click();
    const dialogs = page.getByRole('alertdialog');
    await dialogs.first().waitFor();
    await page.keyboard.press('Control+Shift+Period');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Control+Shift+Period');
    expect(await dialogs.count()).toBe(1);
    await page.keyboard.press('Escape');
    await dialogs.first().waitFor({ state: 'detached' });
    // With no dialog open the keys ask again, still once.
    await page.keyboard.press('Control+Shift+Period');
    await dialogs.first().waitFor();
    expect(await dialogs.count()).toBe(1);
    await page.keyboard.press('Escape');
    await dialogs.first().waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Pause all (header)' }).click();
    await expect.poll(() => page.getByRole('button', { name: 'Pause all (menu)' }).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Pause all (header)' }).isDisabled()).toBe(true);
    await page.evaluate(() => window.finishPause());
    await expect.poll(() => page.getByRole('button', { name: 'Pause all (menu)' }).isDisabled()).toBe(false);
    expect(await page.evaluate(() => window.poolCalls)).toBe(1);
  });
});
