import { type Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { expectAccessible } from './support/accessibility';
import { approvalStatus, consolePage, pendingApproval } from './support/console-page';

// The main road walked with the keyboard alone, in headless Chromium through the test host and
// the stand-in: the skip link to the composer, a task created, its approval card reached and
// approved, a second task's review opened and approved. After every step the focus is on
// something that makes sense, never on <body>. The screens met on the way are checked with axe.

const openConsole = consolePage('keyboard');

/** What has the focus, as a keyboard user hears it: its name, else its text. */
function focused(page: Page): Promise<string> {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (element === null || element === document.body) return '<body>';
    const labelledBy = element.getAttribute('aria-labelledby');
    const byId =
      labelledBy === null
        ? null
        : labelledBy
            .split(' ')
            .map((id) => document.getElementById(id)?.textContent?.trim() ?? '')
            .join(' ');
    return element.getAttribute('aria-label') ?? byId ?? element.textContent?.trim() ?? element.tagName;
  });
}

/** Presses Tab (or Shift+Tab) until the focus is on `name`, at most `limit` times. */
async function tabTo(page: Page, name: string | RegExp, { back = false, limit = 60 } = {}): Promise<number> {
  const matches = (text: string) => (typeof name === 'string' ? text === name : name.test(text));
  for (let presses = 0; presses <= limit; presses++) {
    if (matches(await focused(page))) return presses;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`${String(name)} not reached in ${limit} presses; the focus is on ${await focused(page)}`);
}

describe.each(['dark', 'light'] as const)('the keyboard road in the %s theme', (theme) => {
  test('skip link, create, approve the card, open the review, approve', { timeout: 180_000 }, async (ctx) => {
    const console = await openConsole(ctx, theme);
    const { page } = console;
    const hash = () => page.evaluate(() => window.location.hash);
    await page.getByRole('textbox', { name: 'Describe a new task' }).waitFor();

    // The skip link is the first Tab stop and leads straight to the composer.
    // As the window opens it: nothing has the focus yet.
    await page.reload();
    await page.getByRole('textbox', { name: 'Describe a new task' }).waitFor();
    expect(await focused(page)).toBe('<body>');
    await page.keyboard.press('Tab');
    expect(await focused(page)).toBe('Skip to main content');
    await console.shoot('skip-link');
    await page.keyboard.press('Enter');
    expect(await focused(page)).toBe('Describe a new task');
    expect(await hash()).not.toContain('main');

    // A task created from the composer: the new screen's steering box has the focus.
    const first = `Greet the keyboard ${theme}`;
    await page.keyboard.type(first);
    await page.keyboard.press('Enter');
    await expect.poll(hash).toMatch(/^#\/tasks\/.+/);
    const firstId = decodeURIComponent((await hash()).slice('#/tasks/'.length));
    await expect.poll(() => focused(page)).toBe(`Message the agent working on ${first}`);

    // The approval card arrives: it is announced, and the box keeps the focus.
    const card = page.getByRole('region', { name: 'Approval needed: Deliver branch' });
    await card.waitFor({ timeout: 30_000 });
    await expect.poll(() => page.getByRole('status', { name: 'Approvals' }).textContent()).toBe(`An approval needs you: ${first}`);
    expect(await focused(page)).toBe(`Message the agent working on ${first}`);
    await console.shoot('card-arrived');
    await expectAccessible(page, `a task waiting for approval in the ${theme} theme`);

    // On to the card (Shift+Tab in the box cycles the mode, so forward round the page); Enter
    // on it approves, and the focus goes on to the composer.
    await tabTo(page, `Approval needed: Deliver branch for ${first}`, { limit: 150 });
    await console.shoot('card-focused');
    const firstApproval = await pendingApproval(console, firstId);
    await page.keyboard.press('Enter');
    await expect.poll(() => approvalStatus(console, firstApproval.id).then((a) => a.status)).toBe('approved');
    await expect.poll(() => focused(page), { timeout: 20_000 }).toMatch(/^(Describe a new task|Message the agent working on .*)$/);
    await page.getByRole('form', { name: 'New task' }).waitFor({ timeout: 20_000 });
    await expect.poll(() => focused(page)).toBe('Describe a new task');

    // Ctrl+K from anywhere puts the cursor back in the composer; a second task starts.
    await page.keyboard.press('Control+K');
    expect(await focused(page)).toBe('Describe a new task');
    const second = `Greet the reviewers by keyboard ${theme}`;
    await page.keyboard.type(second);
    await page.keyboard.press('Enter');
    await expect.poll(hash).toMatch(/^#\/tasks\/.+/);
    await expect.poll(hash).not.toBe(`#/tasks/${encodeURIComponent(firstId)}`);
    const secondId = decodeURIComponent((await hash()).slice('#/tasks/'.length));
    await expect.poll(() => focused(page)).toBe(`Message the agent working on ${second}`);
    const secondApproval = await pendingApproval(console, secondId);
    await page.getByRole('region', { name: 'Approval needed: Deliver branch' }).waitFor();

    // The review, opened from the session's header: its heading has the focus.
    await tabTo(page, 'Review', { limit: 150 });
    await page.keyboard.press('Enter');
    await expect.poll(hash).toBe(`#/review?task=${encodeURIComponent(secondId)}`);
    await expect.poll(() => focused(page)).toBe(`Review: ${second}`);
    await page.locator('.diff__table').first().waitFor();
    await console.shoot('review');
    await expectAccessible(page, `the review in the ${theme} theme`);

    // Approve from the review; back on the session, the focus is in its composer.
    await tabTo(page, 'Approve and deliver branch');
    await page.keyboard.press('Enter');
    await expect.poll(() => approvalStatus(console, secondApproval.id).then((a) => a.status)).toBe('approved');
    await expect.poll(hash).toBe(`#/tasks/${encodeURIComponent(secondId)}`);
    await expect.poll(() => focused(page), { timeout: 20_000 }).toMatch(/^(Describe a new task|Message the agent working on .*)$/);
    await console.shoot('approved');

    // The finished task's diff in the workspace is checked too (its scroller takes the focus).
    await page.getByRole('form', { name: 'New task' }).waitFor({ timeout: 20_000 });
    await page.locator('.diff__table').first().waitFor({ timeout: 20_000 });
    await expectAccessible(page, `a finished task's diff in the ${theme} theme`);

    await console.expectClean();
  });
});

describe('requests that take their time', () => {
  const DEMO = { PELKROW_STANDIN_DEMO: '1' };

  test('Escape while Stop everything runs stays in the dialog, which then shows the failure', async (ctx) => {
    const console = await openConsole(ctx, 'dark', { hostEnv: DEMO });
    const { page } = console;
    let release: () => void = () => {};
    await page.route('**/api/v1/killswitch', async (route) => {
      if (route.request().method() !== 'POST') return route.fallback();
      await new Promise<void>((resolve) => (release = resolve));
      await route.fulfill({ status: 500, json: { error: 'internal', message: 'The sandboxes did not answer' } });
    });
    await console.go('#/agents');
    await page.locator('.agent-card').first().waitFor({ timeout: 15_000 });
    await page.locator('.view-header').getByRole('button', { name: 'Stop all' }).click();
    const dialog = page.getByRole('alertdialog', { name: 'Stop every agent and cut sandbox networking?' });
    await expect.poll(() => focused(page)).toBe('Cancel');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await dialog.getByRole('button', { name: 'Working…' }).waitFor();
    await expect.poll(() => dialog.evaluate((element) => element.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    expect(await page.evaluate(() => window.location.hash)).toBe('#/agents');
    expect(await dialog.isVisible()).toBe(true);
    release();
    await dialog.getByRole('alert').getByText('The sandboxes did not answer').waitFor();
    expect(await dialog.evaluate((element) => element.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    expect(await focused(page)).toBe('Stop all');
    expect(await page.evaluate(() => window.location.hash)).toBe('#/agents');
    await console.expectClean();
  });

  test('a decided card hands the focus to the prompt box while the approvals list is still on its way', { timeout: 120_000 }, async (ctx) => {
    const console = await openConsole(ctx, 'dark');
    const { page } = console;
    const title = 'Greet the slow approvals list';
    await page.getByRole('textbox', { name: 'Describe a new task' }).fill(title);
    await page.keyboard.press('Enter');
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/tasks\/.+/);
    const card = page.getByRole('region', { name: `Approval needed: Deliver branch for ${title}` });
    await card.waitFor({ timeout: 30_000 });

    // The decision's answer and every new list of approvals wait: the task's own reload, which
    // the decision's event asks for, is the first to say the card is decided.
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    await page.route(/\/api\/v1\/approvals(\?.*)?$/, async (route) => {
      await gate;
      await route.continue();
    });
    await page.route(/\/api\/v1\/approvals\/[^/]+\/decide$/, async (route) => {
      const response = await route.fetch();
      await gate;
      await route.fulfill({ response });
    });
    await card.focus();
    await page.keyboard.press('Enter');
    await card.waitFor({ state: 'detached', timeout: 20_000 });
    await expect.poll(() => focused(page)).toMatch(/^(Describe a new task|Message the agent working on .*)$/);
    release();
    await console.expectClean();
  });

  test("while one worker slot's request runs, every control of the panel waits; the focus stays", async (ctx) => {
    const console = await openConsole(ctx, 'dark', { hostEnv: DEMO });
    const { page } = console;
    let release: () => void = () => {};
    await page.route(/\/api\/v1\/workers\/\d+\/(pause|resume)$/, async (route) => {
      await new Promise<void>((resolve) => (release = resolve));
      await route.fallback();
    });
    await console.go('#/agents');
    const panel = page.locator('.workers-panel');
    const slots = page.getByRole('list', { name: 'Worker slots' });
    await slots.getByRole('button').first().waitFor({ timeout: 15_000 });
    const first = slots.getByRole('button').first();
    const name = (await first.getAttribute('aria-label'))!;
    await first.focus();
    await page.keyboard.press('Enter');
    // Every button of the panel and the preset select wait for the answer.
    await expect.poll(() => panel.locator('button:enabled, select:enabled').count()).toBe(0);
    expect(await panel.locator('button, select').count()).toBeGreaterThan(2);
    release();
    await expect.poll(() => panel.locator('button:disabled, select:disabled').count()).toBe(0);
    // The slot's button, now the other way round, has the focus again.
    await expect.poll(() => focused(page)).toBe(name.startsWith('Pause') ? name.replace(/^Pause/, 'Resume') : name.replace(/^Resume/, 'Pause'));
    await console.expectClean();
  });
});
