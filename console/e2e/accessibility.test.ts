import { describe, expect, test } from 'vitest';
import { accessibilityViolations, stopsWithoutRing, type Violation } from './support/accessibility';
import { consolePage, standinControl, type GroupPage } from './support/console-page';

// Every screen of the console, in both themes, checked with axe-core once it has settled, on the
// stand-in's demo world: the WCAG 2 A/AA rules (serious and critical) and the heading and
// landmark structure.

const open = consolePage('accessibility');
const DEMO = { PELKROW_STANDIN_DEMO: '1' };

/** Waits until the screen shows its heading and no spinner turns, then runs the check. */
async function settle(screen: GroupPage, hash: string, ready: string) {
  const { page } = screen;
  await screen.go(hash);
  await page.locator(ready).first().waitFor({ timeout: 20_000 });
  await expect.poll(() => page.locator('main .pk-spinner').count(), { timeout: 15_000 }).toBe(0);
}

describe.each(['dark', 'light'] as const)('accessibility in the %s theme', (theme) => {
  test('every screen passes the check', { timeout: 240_000 }, async (ctx) => {
    const screen = await open(ctx, theme, { hostEnv: DEMO });
    const { page } = screen;
    // The demo's task waiting for its branch to be delivered has a diff and a pending card.
    const { body } = await screen.api('/api/v1/approvals?status=pending');
    const waiting = (body.approvals as { action: string; taskId: string }[]).find((a) => a.action === 'deliver_branch');
    expect(waiting).toBeDefined();
    const task = encodeURIComponent(waiting!.taskId);
    // More cards of one kind on the inbox and the agents' grid, which must still be told apart.
    const held = await standinControl(screen.host, 'POST', '/__standin/approvals', { count: (body.approvals as unknown[]).length + 2 });
    expect(held.status).toBe(200);

    const routes: [string, string, string][] = [
      ['home', '#/', 'main textarea'],
      ['task', `#/tasks/${task}`, '.approval-card'],
      ['agents', '#/agents', '.agent-card'],
      ['inbox', '#/inbox', 'main h1'],
      ['review', `#/review?task=${task}`, 'main h1'],
      ['review-without-task', '#/review', 'main'],
      ['models', '#/models', 'main h1'],
      ['usage', '#/usage', 'main h1'],
      ['guests', '#/guests', 'main h1'],
      ['automations', '#/automations', 'main h1'],
      ['ship', '#/ship', 'main h1'],
      ['tickets', '#/tickets', 'main h1'],
      ['settings', '#/settings', 'main h1'],
      ['appearance', '#/appearance', 'main h1'],
      ['setup', '#/setup', 'main h1'],
      ['code', '#/code/standin%2Fdemo/src/index.ts', '.codeview'],
    ];
    // Every screen is checked before the verdict, so one run names every fault.
    const found: Record<string, Violation[]> = {};
    const unringed: Record<string, string[]> = {};
    const check = async (name: string) => {
      const violations = await accessibilityViolations(page);
      if (violations.length > 0) found[name] = violations;
    };
    for (const [name, hash, ready] of routes) {
      await settle(screen, hash, ready);
      await screen.shoot(name);
      await check(name);
      // The first stops of the screen, each with its focus ring.
      const missing = await stopsWithoutRing(page, 25);
      if (missing.length > 0) unringed[name] = missing;
    }

    // A card's title, reached by Tab, for a look at its ring.
    await settle(screen, '#/agents', '.agent-card');
    await page.locator('.agent-card__title button').first().focus();
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    await screen.shoot('agent-title-focus');

    // The detail screens reached from their lists.
    await settle(screen, '#/tickets', '.tickets-list, main h1');
    await page.getByRole('button', { name: /^#1 / }).click();
    await page.getByRole('list', { name: 'Thread' }).waitFor();
    await check('ticket');
    await settle(screen, '#/automations', 'main h1');
    await page.getByRole('list', { name: 'Automations list' }).getByRole('button').first().click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/automations\/.+/);
    await expect.poll(() => page.locator('main .pk-spinner').count(), { timeout: 15_000 }).toBe(0);
    await check('automation');

    expect(found, JSON.stringify(found, null, 2)).toEqual({});
    expect(unringed).toEqual({});
    await screen.expectClean();
  });
});
