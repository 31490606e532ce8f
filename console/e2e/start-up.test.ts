import { describe, expect, test } from 'vitest';
import { hostedBrowser, OFFLINE_TITLE } from './support/browser';
import { VIEWPORT, windowScript } from './support/console-page';

// The console's start-up inside the desktop window while no Supervisor runs: it asks the shell,
// not the Supervisor's API, so nothing fails and the page's console stays clean until the user
// starts one; then it connects.

const openHostedPage = hostedBrowser();

describe('start-up while the Supervisor is not running', () => {
  test('asks nothing of the API and logs nothing until the Supervisor starts, then connects', async (ctx) => {
    const { host, page, pageErrors } = await openHostedPage(ctx, { viewport: VIEWPORT, initScript: windowScript('dark') });
    const logged: string[] = [];
    const apiCalls: string[] = [];
    let statusAsks = 0;
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warning') logged.push(`${message.type()}: ${message.text()}`);
    });
    page.on('request', (request) => {
      const { pathname } = new URL(request.url());
      if (pathname.startsWith('/api/v1')) apiCalls.push(`${request.method()} ${pathname}`);
      if (pathname === '/__pelkrow/shell/supervisor') statusAsks += 1;
    });

    expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
    await page.goto(`${host.origin}/`);
    await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
    // The panel's question and the store's first attempts (at once, after one second and two
    // more), unless something asked the API or logged first.
    await expect.poll(() => statusAsks >= 4 || apiCalls.length > 0 || logged.length > 0, { timeout: 20_000 }).toBe(true);
    expect(apiCalls).toEqual([]);
    expect(logged).toEqual([]);

    await page.getByRole('button', { name: 'Start Supervisor' }).click();
    await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 30_000 });
    await expect.poll(() => page.getByLabel('Status line').textContent(), { timeout: 10_000 }).toContain('connected');
    expect(apiCalls).toContain('GET /api/v1/tasks');
    expect(logged).toEqual([]);
    expect(pageErrors).toEqual([]);
  });
});
