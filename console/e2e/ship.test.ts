import { describe, expect, test } from 'vitest';
import { consolePage, expectFrameAlive } from './support/console-page';

// The builds-and-deploys screen follows deploys as they move on, and keeps its last answer
// when a reload fails.

process.env.PELKROW_STANDIN_SHIP_MS = '1500';

const open = consolePage('ship');

describe.each(['dark', 'light'] as const)('builds and deploys in the %s theme', (theme) => {
  test('updates while deploys change state; a build with no targets; a failed reload keeps the page', async (ctx) => {
    const screen = await open(ctx, theme);
    const { page } = screen;
    await screen.go('#/ship');
    const deploys = page.getByRole('region', { name: 'Deploys', exact: true });
    await deploys.waitFor();
    const firstDeploy = () => deploys.getByRole('listitem').first().textContent();
    const before = await firstDeploy();
    await screen.shoot('first');
    await expect.poll(firstDeploy, { timeout: 15_000 }).not.toBe(before);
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
