import { describe, expect, test } from 'vitest';
import { consolePage, expectFrameAlive } from './support/console-page';

// Setup, tickets, automations, guests, ship and the agents board on the stand-in's lived-in
// world, in the desktop window's size and in a small one: each screen's screenshot, and no
// class without a rule, no details running together, no text cut without an ellipsis and no
// form the browser would validate on any of them.

const open = consolePage('look');
const SIZES = { wide: { width: 1280, height: 820 }, small: { width: 880, height: 560 } } as const;

describe.each(['dark', 'light'] as const)('the screens in the %s theme', (theme) => {
  test.for(Object.keys(SIZES) as (keyof typeof SIZES)[])('at the %s size', async (size, ctx) => {
    const screen = await open(ctx, theme, { viewport: SIZES[size], hostEnv: { PELKROW_STANDIN_DEMO: '1' } });
    const { page } = screen;
    const shoot = (step: string) => screen.shoot(`${size}-${step}`);

    await screen.go('#/setup');
    await page.getByRole('list', { name: 'System checks' }).waitFor({ timeout: 15_000 });
    await shoot('setup-checks');

    await screen.go('#/tickets');
    const tickets = page.getByRole('list', { name: 'Tickets' });
    await tickets.waitFor();
    await shoot('tickets');
    await tickets.getByRole('listitem').first().getByRole('button').click();
    await page.getByRole('list', { name: 'Thread' }).waitFor();
    await shoot('ticket');
    // The kit's drop-downs, not the platform's, readable in both themes.
    const selects = page.locator('.ticket__fields select');
    expect(await selects.count()).toBe(3);
    for (const ratio of await selects.evaluateAll((elements) => elements.map((element) => {
      const channel = (value: number) => (value <= 0.03928 ? value / 12.92 : ((value + 0.055) / 1.055) ** 2.4);
      const luminance = (css: string) => {
        const [r, g, b] = css.match(/[\d.]+/g)!.slice(0, 3).map((n) => channel(Number(n) / 255));
        return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
      };
      const style = getComputedStyle(element);
      const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)].sort((x, y) => y - x);
      return style.appearance === 'none' ? (light! + 0.05) / (dark! + 0.05) : 0;
    }))) expect(ratio).toBeGreaterThanOrEqual(4.5);

    await screen.go('#/automations');
    await page.getByRole('list', { name: 'Automations list' }).waitFor();
    await shoot('automations');
    await page.getByRole('button', { name: 'invoices', exact: true }).click();
    await page.getByRole('region', { name: 'Automation invoices' }).waitFor();
    await shoot('automation');

    await screen.go('#/guests');
    await page.getByRole('listitem', { name: 'Sam' }).waitFor();
    await shoot('guests');

    await screen.go('#/ship');
    await page.getByRole('region', { name: 'Deploys', exact: true }).waitFor();
    await shoot('ship');

    await screen.go('#/agents');
    await expect.poll(() => page.locator('.agent-card').count(), { timeout: 15_000 }).toBeGreaterThan(3);
    await expect.poll(() => page.locator('.agent-card__action').count(), { timeout: 10_000 }).toBeGreaterThan(0);
    await shoot('agents');

    const tasks = (await screen.api('/api/v1/tasks')).body.tasks as { id: string; state: string; stateReason: string }[];
    const failed = tasks.find((task) => task.state === 'failed')!;
    await screen.go(`#/tasks/${encodeURIComponent(failed.id)}`);
    await page.locator('.session-header').waitFor();
    // A failed task says so first: right under its title, in words, with its reason.
    await expect.poll(() => page.locator('.session-header .task-failure').textContent()).toBe(`Failed${failed.stateReason}`);
    await shoot('failed-task');

    await expectFrameAlive(page);
    await screen.expectClean();
  });
});
