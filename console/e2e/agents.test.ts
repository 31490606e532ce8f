import { describe, expect, test } from 'vitest';
import { hostedBrowser, OFFLINE_TITLE } from './support/browser';
import { expectFrameAlive, onlineConsole, standinControl } from './support/console-page';

// The agents screen, the inbox and the stop-all switch in headless Chromium behind the test
// host, against a stand-in that holds tasks in every state (PELKROW_STANDIN_DEMO).

const openHostedPage = hostedBrowser();
const DEMO = { PELKROW_STANDIN_DEMO: '1' };

describe.each(['dark', 'light'] as const)('agents and inbox in the %s theme', (theme) => {
  test('every card, pause and resume all, stop all, and the inbox count', async (ctx) => {
    const { host, page, pageErrors, shoot, unstyled, looseForms, unlaidOut } = await onlineConsole(openHostedPage, ctx, theme, `agents-${theme}-`, DEMO);
    await page.evaluate(() => (window.location.hash = '#/agents'));
    const grid = page.locator('.agent-grid');
    const cards = (status: string) => grid.locator(`.agent-card--${status}`);
    await expect.poll(() => cards('running').count(), { timeout: 15_000 }).toBeGreaterThanOrEqual(4);
    for (const status of ['needs_you', 'paused', 'queued']) expect(await cards(status).count(), status).toBeGreaterThan(0);

    const card = (title: string) => grid.getByRole('article', { name: title });
    await expect.poll(() => card('Choose the default port').textContent()).toContain('Asked you');
    await expect.poll(() => card('Fix the flaky port test').textContent()).toContain('Checks');
    expect(await card('Speed up the search').textContent()).toContain('Paused at its budget');
    expect(await card('Translate the docs').textContent()).toContain('Your work always goes first');
    // The running agents show their last tool calls and their metrics once their details are in.
    await expect.poll(() => card('Add a health check route').textContent(), { timeout: 10_000 }).toMatch(/turn \d+\/40/);
    await expect.poll(() => card('Add a health check route').textContent()).toContain('Ada · Coder');
    const lastAction = card('Add a health check route').locator('.agent-card__action').last();
    await expect.poll(() => lastAction.textContent(), { timeout: 10_000 }).toMatch(/^●(Read|Grep|Edit|Bash)/);
    // Ended tasks stay off the grid.
    expect(await grid.getByRole('article', { name: 'Add a changelog' }).count()).toBe(0);

    const slots = page.getByRole('list', { name: 'Worker slots' });
    await expect.poll(() => slots.textContent()).toContain('Running “Add a health check route”');
    // The timeline follows the cards' first paint with steps of its own.
    const lanes = () => page.locator('.timeline__label').allTextContents();
    await expect.poll(async () => (await lanes()).slice(-2)).toEqual(['Claude', 'You']);
    expect((await lanes())[0]).toBe('Worker 1');
    await expect.poll(() => page.locator('.timeline__bar').count()).toBeGreaterThan(5);
    await page.getByRole('region', { name: 'Named workers' }).waitFor();
    await shoot('grid');

    // Pause all pauses every active task; resume all lets them all go again.
    const header = page.locator('.view-header');
    // The hint says what the button does: every active task is paused, not only new work held.
    expect(await header.getByRole('button', { name: 'Pause all' }).getAttribute('title')).toMatch(/^Pauses every worker and every active task/);
    await header.getByRole('button', { name: 'Pause all' }).click();
    await expect.poll(() => cards('running').count(), { timeout: 10_000 }).toBe(0);
    await header.getByRole('button', { name: 'Resume all' }).waitFor();
    await expect.poll(() => slots.textContent()).toContain('Paused: finishing');
    expect(await header.getByRole('button', { name: 'Resume all' }).getAttribute('title')).toMatch(/^Resumes every worker and every paused task/);
    await shoot('paused-all');
    await header.getByRole('button', { name: 'Resume all' }).click();
    await expect.poll(() => cards('paused').count(), { timeout: 10_000 }).toBe(0);
    await header.getByRole('button', { name: 'Pause all' }).waitFor();

    // Stop all asks first, shows the banner, and is released from it.
    await header.getByRole('button', { name: 'Stop all' }).click();
    const confirm = page.getByRole('alertdialog', { name: 'Stop every agent and cut sandbox networking?' });
    await confirm.waitFor();
    await shoot('stop-confirm');
    await confirm.getByRole('button', { name: 'Stop everything' }).click();
    const banner = page.getByRole('alert', { name: 'Stop all' });
    await banner.waitFor();
    expect(await banner.textContent()).toContain('Everything is stopped: no agent runs and sandboxes are offline');
    await header.getByRole('button', { name: 'Start again' }).waitFor();
    await shoot('stopped');
    await banner.getByRole('button', { name: 'Start…' }).click();
    const release = page.getByRole('alertdialog', { name: 'Start again?' });
    await release.getByRole('button', { name: 'Start', exact: true }).click();
    await banner.waitFor({ state: 'detached' });

    // The inbox count follows an approval asked for and decided.
    await page.evaluate(() => (window.location.hash = '#/inbox'));
    const count = async () => Number(/(\d+) need you/.exec((await page.locator('.view-header__meta').textContent()) ?? '')?.[1] ?? 0);
    await expect.poll(count).toBeGreaterThan(0);
    const before = await count();
    const pending = (await (await standinControl(host, 'GET', '/api/v1/approvals?status=pending')).json()) as { approvals: unknown[] };
    const held = await standinControl(host, 'POST', '/__standin/approvals', { count: pending.approvals.length + 1 });
    expect(held.status).toBe(200);
    await expect.poll(count, { timeout: 10_000 }).toBe(before + 1);
    await expect.poll(() => page.locator('.side-link__badge').textContent()).toBe(String(before + 1));
    await shoot('inbox');
    const entry = page.locator('.inbox__entry').filter({ hasText: /Stand-in task \d+/ }).first();
    await entry.getByRole('button', { name: 'Approve' }).click();
    await expect.poll(count, { timeout: 10_000 }).toBe(before);

    expect(pageErrors).toEqual([]);
    expect([...unstyled].sort()).toEqual([]);
    expect([...looseForms].sort()).toEqual([]);
    expect([...unlaidOut].sort()).toEqual([]);
  });
});

describe('bad answers from the Supervisor', () => {
  test('a worker list of the other shape: a clear note, and the frame goes on', async (ctx) => {
    const { page, pageErrors, shoot } = await onlineConsole(openHostedPage, ctx, 'dark', 'agents-dark-', {
      ...DEMO,
      PELKROW_STANDIN_FAULTS: 'workers-shape',
    });
    await page.evaluate(() => (window.location.hash = '#/agents'));
    const note = page.locator('.workers-panel').getByRole('alert');
    await expect.poll(() => note.textContent(), { timeout: 15_000 }).toBe(
      'The worker slots could not be read: the Supervisor answered with something other than a slot list',
    );
    await note.scrollIntoViewIfNeeded();
    // Without the slot record the pause-all control is hidden; the cards still show.
    expect(await page.getByRole('button', { name: 'Pause all' }).count()).toBe(0);
    expect(await page.locator('.agent-card').count()).toBeGreaterThan(0);
    await shoot('bad-workers');
    await page.locator('.side-link', { hasText: 'Inbox' }).click();
    await page.getByRole('heading', { name: 'Inbox' }).waitFor();
    expect(pageErrors).toEqual([]);
  });

  test.for(['dark', 'light'] as const)(
    'a task in a state the console does not know, %s theme: a clear note, still online, the frame goes on',
    async (theme, ctx) => {
      // onlineConsole itself waits for the offline panel to leave and the status line to say "connected".
      const { page, pageErrors, shoot, unstyled } = await onlineConsole(openHostedPage, ctx, theme, `agents-${theme}-`, {
        ...DEMO,
        PELKROW_STANDIN_FAULTS: 'task-state',
      });
      const note = page.getByRole('alert', { name: 'Unreadable answers' });
      await expect.poll(() => note.textContent(), { timeout: 15_000 }).toMatch(
        /^The task list could not be read: the Supervisor's answer does not fit this console \(tasks\.0\.state: /,
      );
      await page.evaluate(() => (window.location.hash = '#/agents'));
      // The rest of what the Supervisor answered is on screen: the worker slots and the named workers.
      await page.getByRole('list', { name: 'Worker slots' }).waitFor({ timeout: 10_000 });
      await page.getByRole('region', { name: 'Named workers' }).waitFor();
      expect(await note.isVisible()).toBe(true);
      await shoot('bad-task-state');

      // The palette and the sidebar still take the user places, with the note kept in view.
      await page.locator('body').click({ position: { x: 700, y: 400 } });
      await page.keyboard.press('Control+P');
      const palette = page.getByRole('dialog', { name: 'Go to' });
      await palette.waitFor();
      await page.keyboard.type('inbox');
      await page.keyboard.press('Enter');
      await palette.waitFor({ state: 'detached' });
      await page.getByRole('heading', { name: 'Inbox' }).waitFor();
      await page.locator('.side-link', { hasText: 'Agents' }).click();
      await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/agents');
      await expectFrameAlive(page);
      expect(await note.isVisible()).toBe(true);
      expect(await page.getByText(OFFLINE_TITLE).count()).toBe(0);
      expect(await page.getByLabel('Status line').textContent()).toContain('connected');
      expect(pageErrors).toEqual([]);
      expect([...unstyled].sort()).toEqual([]);
    },
  );
});
