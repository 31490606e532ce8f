import { describe, expect, test } from 'vitest';
import { consolePage, type GroupPage } from './support/console-page';

// The stand-in's demo world as a new user tries it (PELKROW_STANDIN_DEMO): a task composed on
// the home screen runs end to end beside the demo's busy agents, every tool call's row finishes,
// the running agents' cards show what they did, and the inbox's ticket reply loads.

const openConsole = consolePage('demo');
const DEMO = { hostEnv: { PELKROW_STANDIN_DEMO: '1' } };

/** The transcript's tool rows and how many of them still say they run. */
async function toolRows(console: GroupPage): Promise<{ rows: number; running: number }> {
  const rows = console.page.getByRole('log', { name: /^Transcript of / }).locator('summary').filter({ has: console.page.locator('.tl-tool__name') });
  const texts = await rows.allTextContents();
  return { rows: texts.length, running: texts.filter((text) => text.includes('Running…')).length };
}

describe.each(['dark', 'light'] as const)('the demo world in the %s theme', (theme) => {
  test('a task from the composer runs, its tool rows finish and it reaches its approval', { timeout: 180_000 }, async (ctx) => {
    const console = await openConsole(ctx, theme, DEMO);
    const { page } = console;

    // The demo's agents keep calling tools: each result answers its own call, so at most the
    // newest call runs.
    await console.go('#/agents');
    const ada = page.getByRole('article', { name: 'Add a health check route' });
    await ada.waitFor();
    const working = page.locator('.agent-card__actions');
    await expect.poll(() => working.count()).toBeGreaterThan(0);
    expect(await working.filter({ hasText: 'Starting…' }).count()).toBe(0);
    await console.shoot('agents');
    await ada.getByRole('button', { name: 'Open Add a health check route' }).click();
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/tasks\/.+/);
    await expect.poll(async () => (await toolRows(console)).rows, { timeout: 30_000 }).toBeGreaterThanOrEqual(5);
    expect((await toolRows(console)).running).toBeLessThanOrEqual(1);
    await console.shoot('ticking-agent');

    await console.go('#/');
    const box = page.getByRole('textbox', { name: 'Describe a new task' });
    await box.waitFor();
    const prompt = `Add a greeting to the README (${theme})`;
    await box.fill(prompt);
    await box.press('Enter');
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/tasks\/.+/);
    const transcript = page.getByRole('log', { name: /^Transcript of / });
    await transcript.getByLabel('Task request').getByText(prompt).waitFor();
    await transcript.getByRole('region', { name: 'Approval needed: Deliver branch' }).waitFor({ timeout: 30_000 });
    const { rows, running } = await toolRows(console);
    expect(rows).toBeGreaterThanOrEqual(3);
    expect(running).toBe(0);
    await console.shoot('own-task-approval');

    // The inbox's helpdesk reply is there from the start and shows the reply it sends.
    await console.go('#/inbox');
    await page.getByText('Reply on ticket #1').first().waitFor({ timeout: 20_000 });
    await console.shoot('inbox');
    await console.expectClean();
  });
});
