import type { Route } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { composingEnterTaken, NOT_TAKEN } from '../src/shared/testing/composition';
import { holdRequests, settle } from './support/held-requests';
import { approvalStatus, consolePage, pendingApproval, unstyledClasses, type GroupPage } from './support/console-page';
import { waitFor } from './support/standin';

// The conversation in headless Chromium through the shell's test host and the stand-in: a task
// composed on the home screen and followed live to its approval, steering and pausing a running
// task (with requests held open, so nothing typed meanwhile is lost and nothing is sent twice),
// the workspace's tabs, switching tasks without a frame of the last one, and a screen that fails
// to load leaving the frame alive.

const openConsole = consolePage('conversation');

/** Moves a hand-driven task on until its agent step runs. */
async function untilAgentRuns(console: GroupPage, taskId: string) {
  await waitFor('the agent step to run', async () => {
    const { body } = await console.api(`/api/v1/tasks/${encodeURIComponent(taskId)}`);
    const steps = body.steps as { kind: string; state: string }[];
    if (steps.some((step) => step.kind === 'agent' && step.state === 'running')) return true;
    await console.advance(taskId);
    return undefined;
  });
}

describe.each(['dark', 'light'] as const)('the conversation in the %s theme', (theme) => {
  test('compose a task, follow it live to its approval, approve it, see it done', async (ctx) => {
    const console = await openConsole(ctx, theme);
    const { page } = console;
    // The plan's text cannot be read: its tab must say so rather than wait for ever.
    await page.route('**/api/v1/artifacts/*/content', async (route) => {
      const response = await route.fetch();
      const text = await response.text();
      let plan = false;
      try {
        const value = JSON.parse(text) as { goal?: unknown; approach?: unknown };
        plan = typeof value.goal === 'string' && typeof value.approach === 'string';
      } catch {
        plan = false;
      }
      if (!plan) return route.fulfill({ response, body: text });
      return route.fulfill({ status: 500, json: { error: 'internal', message: 'The plan is unreadable' } });
    });
    await page.getByText('What should Pelkrow work on?').waitFor();
    await console.shoot('empty');

    // "/" suggests the repo's playbooks and the screens; Tab takes the first.
    const box = page.getByRole('textbox', { name: 'Describe a new task' });
    await box.fill('/a');
    const suggestions = page.getByRole('list', { name: 'Suggestions' });
    await expect.poll(() => suggestions.getByRole('button').first().textContent()).toMatch(/^\/add-test/);
    const offered = await suggestions.getByRole('button').allTextContents();
    expect(offered.some((text) => text.startsWith('/agents'))).toBe(true);
    expect(offered.every((text) => /^\/a/.test(text))).toBe(true);
    await console.shoot('suggestions');
    await box.press('Tab');
    expect(await box.inputValue()).toBe('/add-test ');
    // Another repo's suggestions are its own: none while its playbooks load, none when they fail.
    const repoSelect = page.getByRole('combobox', { name: 'Repo' });
    const heldPlaybooks: Route[] = [];
    await page.route('**/api/v1/playbooks?*', (route) =>
      new URL(route.request().url()).searchParams.get('repo') === 'standin/empty' ? void heldPlaybooks.push(route) : route.continue(),
    );
    const playbookOffers = async () => (await suggestions.getByRole('button').allTextContents()).filter((text) => text.startsWith('/add-test'));
    await repoSelect.selectOption('standin/empty');
    await box.fill('/a');
    await suggestions.getByRole('button', { name: /^\/agents/ }).waitFor();
    expect(await playbookOffers()).toEqual([]);
    await expect.poll(() => heldPlaybooks.length).toBe(1);
    const failed = page.waitForResponse((response) => response.url().includes('/api/v1/playbooks?'));
    await heldPlaybooks[0]!.fulfill({ status: 500, json: { error: 'internal', message: 'The playbooks are unreadable' } });
    await failed;
    await settle(page);
    expect(await playbookOffers()).toEqual([]);
    await repoSelect.selectOption('standin/demo');
    await expect.poll(playbookOffers).toHaveLength(1);
    await page.unroute('**/api/v1/playbooks?*');
    // Enter that ends an input-method composition is the composition's, not a send.
    await box.fill('Half a thought');
    expect(await composingEnterTaken(box)).toEqual(NOT_TAKEN);
    // "#" saves a knowledge note; alone it asks for the note.
    await box.fill('#');
    await box.press('Enter');
    await page.getByRole('alert').getByText('Type the note after #').waitFor();
    await box.fill('#  Run the tests with npm test  ');
    await box.press('Enter');
    await page.getByRole('status').getByText('Saved to your knowledge').waitFor();
    expect(await box.inputValue()).toBe('');
    // A screen's name alone goes to that screen.
    await box.fill('/agents');
    await box.press('Enter');
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe('#/agents');
    await page.evaluate(() => (window.location.hash = '#/'));

    const prompt = `Add a greeting to the README ${theme}`;
    await box.fill(prompt);
    await box.press('Enter');
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/tasks\/.+/);
    const taskId = decodeURIComponent((await page.evaluate(() => window.location.hash)).slice('#/tasks/'.length));

    const transcript = page.getByRole('log', { name: /^Transcript of / });
    await transcript.getByLabel('Task request').getByText(prompt).waitFor();
    // The transcript follows the run as it happens, down to the approval card at its end.
    const card = transcript.getByRole('region', { name: 'Approval needed: Deliver branch' });
    await card.waitFor({ timeout: 20_000 });
    expect(await transcript.getByRole('heading', { level: 3 }).count()).toBeGreaterThanOrEqual(2);
    await transcript.getByText('Diff', { exact: true }).first().waitFor();
    await console.shoot('approval');

    const approval = await pendingApproval(console, taskId);
    await card.getByRole('button', { name: 'Approve' }).click();
    await expect.poll(() => approvalStatus(console, approval.id).then((a) => a.status)).toBe('approved');
    // Done: the steering box gives way to the new-task composer with the task's repo chosen.
    await page.getByRole('form', { name: 'New task' }).waitFor({ timeout: 20_000 });
    expect(await page.getByRole('combobox', { name: 'Repo' }).inputValue()).toBe('standin/demo');
    await page.getByRole('form', { name: 'Message the agent' }).waitFor({ state: 'detached' });
    await console.shoot('done');

    // The workspace's tabs: a finished task with a diff opens on Diff.
    const workspace = page.getByRole('complementary', { name: 'Agent workspace' });
    const tabs = workspace.getByRole('tablist', { name: 'Workspace' });
    expect(await tabs.getByRole('tab', { selected: true }).textContent()).toBe('Diff');
    await workspace.getByRole('button', { name: 'Review changes' }).waitFor();
    await workspace.locator('.diff__table').first().waitFor();
    await console.shoot('workspace-diff');
    for (const [tab, shows] of [
      ['Terminal', /No shell commands yet|\/workspace \$/],
      ['Browser', /No browser yet/],
      ['Plan', /Could not load the plan: The plan is unreadable/],
      ['Context', /Files read/],
    ] as const) {
      await tabs.getByRole('tab', { name: tab }).click();
      await expect.poll(() => workspace.getByRole('tabpanel').textContent()).toMatch(shows);
    }
    await console.shoot('workspace-context');

    // Hiding the workspace is remembered.
    await page.getByRole('button', { name: 'Hide the workspace' }).click();
    await workspace.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => localStorage.getItem('pelkrow.workspace'))).toBe('closed');

    // Another finished task's composer starts afresh: its own repo, no text from this one.
    const other = await console.createTask(`Retire the old logo ${theme}`);
    expect((await console.api(`/api/v1/tasks/${encodeURIComponent(other)}/cancel`, 'POST')).status).toBe(200);
    const openTask = async (id: string, title: string) => {
      await page.evaluate((hash) => (window.location.hash = hash), `#/tasks/${encodeURIComponent(id)}`);
      await page.getByRole('heading', { level: 1, name: title }).waitFor();
      await page.getByRole('form', { name: 'New task' }).waitFor();
    };
    await openTask(other, `Retire the old logo ${theme}`);
    await openTask(taskId, prompt);
    const doneBox = page.getByRole('textbox', { name: 'Describe a new task' });
    await doneBox.fill('Half a thought for this task');
    await page.getByRole('combobox', { name: 'Repo' }).selectOption('standin/empty');
    await openTask(other, `Retire the old logo ${theme}`);
    expect(await doneBox.inputValue()).toBe('');
    expect(await page.getByRole('combobox', { name: 'Repo' }).inputValue()).toBe('standin/demo');

    await console.expectClean();
    expect(await unstyledClasses(console.page)).toEqual([]);
  });

  test("answer the agent's question from its card, and the task goes on", async (ctx) => {
    const console = await openConsole(ctx, theme, { hostEnv: { PELKROW_STANDIN_STEP_MS: '0' } });
    const { page } = console;
    const taskId = await console.createTask(`Ask about the README ${theme}`, { mode: 'ask' });
    await untilAgentRuns(console, taskId);
    await console.advance(taskId); // the first turn ends with the question
    const question = await pendingApproval(console, taskId);
    await page.evaluate((id) => (window.location.hash = `#/tasks/${encodeURIComponent(id)}`), taskId);

    const transcript = page.getByRole('log', { name: /^Transcript of / });
    await transcript.getByLabel('The agent asks').getByText('Should the new line go at the top of README.md?').waitFor();
    const card = transcript.getByRole('region', { name: 'The agent has a question' });
    await card.waitFor();
    const send = card.getByRole('button', { name: 'Answer', exact: true });
    expect(await send.isDisabled()).toBe(true);
    await card.getByRole('button', { name: 'Skip…' }).waitFor();
    const answer = card.getByRole('textbox', { name: 'Your answer' });
    await answer.fill('Yes, at the very top');
    await console.shoot('question');
    await answer.press('Enter');

    // The card turns into its decided line, and the answer reaches the agent.
    await transcript.locator('.approval-decided').filter({ hasText: 'answered' }).getByText(/Yes, at the very top/).waitFor();
    expect(await approvalStatus(console, question.id)).toMatchObject({ status: 'approved', reason: 'Yes, at the very top' });
    expect((await console.api(`/api/v1/tasks/${encodeURIComponent(taskId)}`)).body.task).toMatchObject({ state: 'in_progress' });
    await transcript.getByLabel('Your message').getByText('Yes, at the very top').waitFor();
    await console.advance(taskId);
    await page.getByRole('form', { name: 'Message the agent' }).getByRole('button', { name: 'esc to stop' }).waitFor();
    await console.shoot('answered');

    await console.expectClean();
    expect(await unstyledClasses(console.page)).toEqual([]);
  });

  test('steer, queue, pause and stop a running task', async (ctx) => {
    const console = await openConsole(ctx, theme, { hostEnv: { PELKROW_STANDIN_STEP_MS: '0' } });
    const { page } = console;
    const taskId = await console.createTask(`Tidy the scripts ${theme}`);
    await untilAgentRuns(console, taskId);
    await page.evaluate((id) => (window.location.hash = `#/tasks/${encodeURIComponent(id)}`), taskId);

    const steering = page.getByRole('form', { name: 'Message the agent' });
    await steering.getByRole('button', { name: 'esc to stop' }).waitFor();
    const box = steering.getByRole('textbox');
    expect(await composingEnterTaken(box)).toEqual(NOT_TAKEN);
    // Words typed while a steer is on its way stay in the box; only the sent ones leave it.
    const steers = await holdRequests<{ message: string }>(page, '**/api/v1/tasks/*/steer');
    const steered = () => steers.bodies.map((body) => body.message);
    await box.fill('Keep the README short');
    await box.press('Enter');
    await expect.poll(() => steers.bodies.length).toBe(1);
    await box.press('End');
    await page.keyboard.type(' and the changelog');
    steers.open();
    await steering.getByRole('status').getByText('Sent').waitFor();
    expect(await box.inputValue()).toBe('and the changelog');
    expect(steered()).toEqual(['Keep the README short']);
    await page.getByRole('log', { name: /^Transcript of / }).getByLabel('Your message').getByText('Keep the README short').waitFor();

    // Reading above the end stops the transcript from following; back at the end it follows again.
    await page.setViewportSize({ width: 1280, height: 560 });
    const transcript = page.getByRole('log', { name: /^Transcript of / });
    const gap = () => transcript.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
    await console.advance(taskId, 2);
    await expect.poll(gap).toBeLessThan(80);
    expect(await transcript.evaluate((el) => el.scrollHeight - el.clientHeight)).toBeGreaterThan(200);
    await transcript.hover();
    await page.mouse.wheel(0, -2000);
    await expect.poll(() => transcript.evaluate((el) => el.scrollTop)).toBe(0);
    await console.advance(taskId, 2);
    await page.waitForTimeout(300);
    expect(await transcript.evaluate((el) => el.scrollTop)).toBe(0);
    await page.mouse.wheel(0, 100_000);
    await console.advance(taskId, 1);
    await expect.poll(gap).toBeLessThan(80);
    await page.setViewportSize({ width: 1280, height: 820 });

    // Alt+Enter queues for after; the queued message can be taken back.
    await box.fill('Then update the changelog');
    await box.press('Alt+Enter');
    await steering.getByText('Queued until the agent finishes').waitFor();
    const cancel = steering.getByRole('button', { name: 'Cancel queued follow-up: Then update the changelog' });
    await cancel.waitFor();
    await console.shoot('steering');
    await cancel.click();
    await cancel.waitFor({ state: 'detached' });

    // Pause from the workspace; the steering box then offers Resume.
    const workspace = page.getByRole('complementary', { name: 'Agent workspace' });
    await workspace.getByRole('button', { name: 'Pause' }).click();
    await steering.getByText(/Paused .*by you · its work is kept/).waitFor();
    await console.shoot('paused');
    // Enter on a paused task steers, then resumes. When only the resume fails, the message has
    // been delivered: it leaves the box, and Resume then only resumes.
    let resumes = 0;
    await page.route('**/api/v1/tasks/*/resume', (route) =>
      ++resumes === 1 ? route.fulfill({ status: 503, json: { error: 'unavailable', message: 'No worker can take it now' } }) : route.continue(),
    );
    const steeredBefore = steers.bodies.length;
    await box.fill('Use two spaces');
    await box.press('Enter');
    await steering.getByRole('alert').waitFor();
    expect(await box.inputValue()).toBe('');
    await steering.getByRole('button', { name: 'Resume', exact: true }).click();
    await steering.getByRole('button', { name: 'esc to stop' }).waitFor();
    await steering.getByRole('alert').waitFor({ state: 'detached' });
    expect(steered().slice(steeredBefore)).toEqual(['Use two spaces']);
    expect(resumes).toBe(2);

    // Escape that closes the task menu is the menu's; it does not stop the agent.
    await workspace.getByRole('button', { name: 'Task actions' }).click();
    const menu = page.getByRole('menu', { name: 'Task actions' });
    await menu.waitFor();
    await page.keyboard.press('Escape');
    await menu.waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    expect((await console.api(`/api/v1/tasks/${encodeURIComponent(taskId)}`)).body.task).toMatchObject({ pausedAt: null });

    // Escape on the page itself stops the agent; its work is kept.
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await page.keyboard.press('Escape');
    await steering.getByText(/Stopped .*by you · its work is kept|Paused .*by you/).waitFor();

    await console.expectClean();
    expect(await unstyledClasses(console.page)).toEqual([]);
  });
});

test("opening another task never shows the last one's transcript, not even for a frame", async (ctx) => {
  const console = await openConsole(ctx, 'dark', { hostEnv: { PELKROW_STANDIN_STEP_MS: '0' } });
  const { page } = console;
  const tasks = [
    { title: 'Sort the imports', marker: 'Only the imports task hears this' },
    { title: 'Trim the logs', marker: 'Only the logs task hears this' },
  ];
  const ids: string[] = [];
  for (const task of tasks) {
    const id = await console.createTask(task.title);
    await untilAgentRuns(console, id);
    expect((await console.api(`/api/v1/tasks/${encodeURIComponent(id)}/steer`, 'POST', { message: task.marker, when: 'now' })).status).toBe(200);
    ids.push(id);
  }
  const transcript = page.getByRole('log', { name: /^Transcript of / });
  // Every change of the page is checked as it lands: the heading names one task, the rows must
  // not carry the other's message.
  await page.evaluate((all) => {
    const seen: string[] = [];
    (window as unknown as { foreignRows: string[] }).foreignRows = seen;
    new MutationObserver(() => {
      const title = document.querySelector('h1')?.textContent ?? '';
      const rows = document.querySelector('[role="log"]')?.textContent ?? '';
      for (const [i, task] of all.entries()) {
        const other = all[1 - i]!;
        if (title.includes(task.title) && rows.includes(other.marker)) seen.push(`${task.title} showed: ${other.marker}`);
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  }, tasks);
  for (const index of [0, 1, 0, 1]) {
    await page.evaluate((id) => (window.location.hash = `#/tasks/${encodeURIComponent(id)}`), ids[index]!);
    await page.getByRole('heading', { level: 1, name: tasks[index]!.title }).waitFor();
    await transcript.getByLabel('Your message').getByText(tasks[index]!.marker).waitFor();
  }
  expect(await page.evaluate(() => (window as unknown as { foreignRows: string[] }).foreignRows)).toEqual([]);
  await console.expectClean();
});

test('a screen that fails leaves the frame alive', async (ctx) => {
  const console = await openConsole(ctx, 'dark');
  const { page } = console;
  await page.getByText('What should Pelkrow work on?').waitFor();
  // An unknown task: the Supervisor's answer is shown, and the composer stays usable.
  await page.evaluate(() => (window.location.hash = '#/tasks/no-such-task'));
  await page.getByText('Task not found').waitFor();
  expect(await page.getByRole('region', { name: 'Conversation' }).textContent()).toMatch(/no-such-task|not found/i);
  await page.getByRole('textbox', { name: 'Describe a new task' }).fill('Still here');
  await page.evaluate(() => (window.location.hash = '#/'));
  // From now on no further script can be fetched: the review screen's chunk fails to load.
  await page.route(/\/assets\/.*\.js$/, (route) => route.abort());
  await page.evaluate(() => (window.location.hash = '#/review'));
  const failed = page.getByRole('alert').filter({ hasText: 'The Review screen failed' });
  await failed.waitFor();
  await failed.getByRole('button', { name: 'Try again' }).waitFor();
  await console.shoot('screen-failed');
  // The sidebar, the status line and the other screens go on working.
  expect(await page.getByLabel('Status line').textContent()).toContain('connected');
  await page.evaluate(() => (window.location.hash = '#/'));
  await page.getByText('What should Pelkrow work on?').waitFor();
  await page.getByRole('textbox', { name: 'Describe a new task' }).waitFor();
});
