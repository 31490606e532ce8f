import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, test } from 'vitest';
import { composingEnterTaken, NOT_TAKEN } from '../src/shared/testing/composition';
import { hostedBrowser, OFFLINE_TITLE, pageFetch } from './support/browser';
import { SCREENSHOTS, standinOf, unstyledClasses, VIEWPORT, windowScript } from './support/console-page';
import { waitFor } from './support/standin';

// The console's frame in headless Chromium behind the shell's test host, as the desktop
// window shows it: offline panel, starting the Supervisor, the sidebar's sessions, the
// palette and shortcuts dialog, and an automation notice reaching the shell's notifier.
// Each step leaves a screenshot in artifacts/screenshots/ for a look by eye.

const openHostedPage = hostedBrowser();

describe.each(['dark', 'light'] as const)('the frame in the %s theme', (theme) => {
  test('offline, started, online with sessions, palette, shortcuts, menu and a notice', async (ctx) => {
    const { host, page, pageErrors } = await openHostedPage(ctx, { viewport: VIEWPORT, initScript: windowScript(theme) });
    fs.mkdirSync(SCREENSHOTS, { recursive: true });
    const unstyled = new Set<string>();
    const shoot = async (name: string) => {
      for (const name of await unstyledClasses(page)) unstyled.add(name);
      await page.screenshot({ path: path.join(SCREENSHOTS, `${theme}-${name}.png`) });
    };

    expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
    await page.goto(`${host.origin}/`);
    expect(await page.evaluate(() => document.documentElement.dataset.appearance)).toBe(theme);

    // Offline: the panel offers to start the Supervisor of this home.
    await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
    const start = page.getByRole('button', { name: 'Start Supervisor' });
    await expect.poll(() => start.isEnabled(), { timeout: 10_000 }).toBe(true);
    await expect.poll(() => page.getByLabel('Supervisor offline').textContent()).toContain(host.home);
    await shoot('offline');

    await start.click();
    await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 30_000 });
    const statusLine = page.getByLabel('Status line');
    await expect.poll(() => statusLine.textContent(), { timeout: 10_000 }).toContain('connected');
    await shoot('online-empty');

    // Sessions the Supervisor holds show in the sidebar under their repo, newest first.
    const titles = ['Tidy the build scripts', 'Explain the event stream', 'Add a retry to the poller'];
    for (const title of titles) {
      const created = await pageFetch(page, '/api/v1/tasks', { method: 'POST', body: { prompt: title, repo: 'standin/demo' } });
      expect(created.status, JSON.stringify(created.body)).toBe(200);
      // Distinct creation times, so newest first is one order.
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    const sessions = page.getByRole('navigation', { name: 'Sessions' }).getByRole('region', { name: 'standin/demo' });
    await expect.poll(() => sessions.getByRole('link').allTextContents(), { timeout: 10_000 }).toHaveLength(3);
    const linkTitles = await sessions.locator('.session-link__title').allTextContents();
    expect(linkTitles).toEqual([...titles].reverse());
    await sessions.getByRole('link', { name: titles[0] }).click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/tasks\/.+/);
    await shoot('online-sessions');

    // Ctrl+P opens the palette on the prompt of its search; its first hit is taken with Enter.
    await page.locator('body').click({ position: { x: 700, y: 400 } });
    await page.keyboard.press('Control+P');
    const palette = page.getByRole('dialog', { name: 'Go to' });
    await palette.waitFor();
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('role'))).toBe('combobox');
    await page.keyboard.type('inbox');
    await shoot('palette');
    // The Enter that ends an input-method composition chooses nothing.
    const search = palette.getByRole('combobox');
    expect(await composingEnterTaken(search)).toEqual(NOT_TAKEN);
    expect(await palette.isVisible()).toBe(true);
    await page.keyboard.press('Enter');
    await palette.waitFor({ state: 'detached' });
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/inbox/);

    await page.keyboard.press('Control+/');
    const shortcuts = page.getByRole('dialog', { name: 'Keyboard shortcuts' });
    await shortcuts.waitFor();
    await shoot('shortcuts');
    await page.keyboard.press('Escape');
    await shortcuts.waitFor({ state: 'detached' });

    // The menu opens under its own button, lined up with it, over the sidebar.
    const menuButton = page.getByRole('button', { name: 'Menu' });
    await menuButton.click();
    const menu = page.getByRole('menu', { name: 'Menu' });
    await menu.waitFor();
    const [buttonBox, menuBox] = [await menuButton.boundingBox(), await menu.boundingBox()];
    expect(menuBox!.y).toBeGreaterThanOrEqual(buttonBox!.y + buttonBox!.height);
    expect(menuBox!.y).toBeLessThan(buttonBox!.y + buttonBox!.height + 16);
    expect(Math.abs(menuBox!.x - buttonBox!.x)).toBeLessThanOrEqual(1);
    await shoot('app-menu');
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });

    // An automation's notice goes to the shell's notifier, not into a toast.
    const title = `Mail from the team ${theme} ${Date.now()}`;
    const standin = standinOf(host);
    const sent = await fetch(`${standin.url}/__standin/automations/standin-inbox/notice`, {
      method: 'POST',
      headers: { authorization: `Bearer ${standin.token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ title, message: 'Release   notes\nare in' }),
    });
    expect(sent.status).toBe(200);
    await waitFor('the notification at the shell', () => (host.output().includes(`notification: ${title}\t`) ? true : undefined));
    // The console sends the title and body with their runs of white space collapsed.
    expect(host.output()).toContain(`notification: ${title}\tRelease notes are in\n`);
    expect(await page.getByRole('region', { name: 'Notifications' }).count()).toBe(0);

    expect(pageErrors).toEqual([]);
    expect([...unstyled].sort()).toEqual([]);
  });
});
