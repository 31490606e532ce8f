import { describe, expect, test } from 'vitest';
import { consolePage, expectFrameAlive } from './support/console-page';

// The builds-and-deploys screen follows deploys as they move on, and keeps its last answer
// when a reload fails.

process.env.PELKROW_STANDIN_SHIP_MS = '1500';

const open = consolePage('ship');

describe.each(['dark', 'light'] as const)('builds and deploys in the %s theme', (theme) => {
  test('updates while deploys change state; a build with no targets; a failed reload keeps the page', { timeout: 180_000 }, async (ctx) => {
    const screen = await open(ctx, theme);
    const { page } = screen;
    await screen.go('#/ship');
    const deploys = page.getByRole('region', { name: 'Deploys', exact: true });
    await deploys.waitFor();
    await screen.shoot('first');
    // What waits for the user comes first; each deploy is named by its own kind.
    // A new staging deploy starts every few steps: the page's list is held against the
    // Supervisor's list of the same moment, once a reload of the page has caught up with it.
    const items = deploys.getByRole('listitem');
    let listed: { kind: string; state: string; commit: string }[] = [];
    await expect
      .poll(async () => {
        listed = (await screen.api('/api/v1/deployments')).body.deployments as typeof listed;
        return (await items.count()) === listed.length;
      }, { timeout: 30_000 })
      .toBe(true);
    const waiting = listed.filter((d) => d.state === 'awaiting_approval').length;
    expect(waiting).toBeGreaterThan(0);
    for (let i = 0; i < waiting; i++) expect(await items.nth(i).textContent()).toContain('waiting for you');
    const titles = await deploys.locator('.ship__title').allTextContents();
    let named = 0;
    for (const title of titles) {
      const kinds = new Set(listed.filter((d) => title.includes(d.commit.slice(0, 7))).map((d) => d.kind));
      if (kinds.size !== 1) continue;
      expect(title.startsWith(kinds.has('rollback') ? 'Roll back ' : 'Deploy '), title).toBe(true);
      named += 1;
    }
    expect(named).toBeGreaterThan(1);
    expect(listed.some((d) => d.kind === 'rollback')).toBe(true);
    const running = () => deploys.getByRole('listitem').filter({ hasNotText: 'waiting for you' }).first().textContent();
    const before = await running();
    await expect.poll(running, { timeout: 15_000 }).not.toBe(before);
    const builds = page.getByRole('region', { name: 'Builds', exact: true });
    await expect.poll(() => builds.textContent()).toContain('task task-feature-7');
    expect(await builds.textContent()).toContain('not approved yet');
    await expect.poll(() => builds.textContent(), { timeout: 10_000 }).toContain('demo_0.2.0_amd64.deb · 2 KB · sha256 ');
    await screen.shoot('moved-on');

    let refused = 0;
    await page.route('**/api/v1/deployments*', (route) => {
      refused += 1;
      return route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ error: 'supervisor_unavailable', message: 'down' }) });
    });
    // Two refused reloads, however long the machine takes to ask for them.
    await expect.poll(() => refused, { timeout: 30_000 }).toBeGreaterThanOrEqual(2);
    expect(await deploys.getByRole('listitem').count()).toBeGreaterThan(0);
    await expectFrameAlive(page);
    await screen.expectClean();
  });
});
