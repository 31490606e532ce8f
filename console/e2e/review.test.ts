import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { composingEnterTaken, NOT_TAKEN } from '../src/shared/testing/composition';
import { holdRequests, settle } from './support/held-requests';
import { approvalStatus, consolePage, pendingApproval, unstyledClasses, type GroupPage } from './support/console-page';

// The review screen in headless Chromium through the shell's test host and the stand-in: the
// changes in both layouts, a line comment whose Cmd/Ctrl+Enter stays inside it, approving from
// the page, requesting changes while more comments are added, and rejecting with a reason.

const openConsole = consolePage('review');

// Two more files at the end of every diff: a path that starts with a dot, and one too long for the list.
const DOT_PATH = '.github/workflows/ci.yml';
const LONG_PATH = 'console/src/screens/conversation/workspace/panels/terminal/terminal-output-rows.tsx';
const EXTRA_FILES = [DOT_PATH, LONG_PATH]
  .map((file) => `diff --git a/${file} b/${file}\n--- a/${file}\n+++ b/${file}\n@@ -1 +1 @@\n-old\n+new\n`)
  .join('');

async function withExtraFiles(page: Page) {
  await page.route('**/api/v1/artifacts/*/content', async (route) => {
    const response = await route.fetch();
    const text = await response.text();
    return route.fulfill({ response, body: text.startsWith('diff --git ') ? `${text.replace(/\n?$/, '\n')}${EXTRA_FILES}` : text });
  });
}

/** Where a path's first two characters and its last one are drawn, and the box it is drawn in. */
function pathLayout(page: Page, path: string) {
  return page
    .getByRole('navigation', { name: 'Changed files' })
    .getByRole('button', { name: new RegExp(`^${path.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`) })
    .evaluate((button) => {
      const name = button.firstElementChild as HTMLElement;
      const text = name.querySelector('bdi')?.firstChild ?? name.firstChild!;
      const at = (start: number) => {
        const range = document.createRange();
        range.setStart(text, start);
        range.setEnd(text, start + 1);
        return range.getBoundingClientRect();
      };
      const length = text.textContent!.length;
      const box = name.getBoundingClientRect();
      return { first: at(0).left, second: at(1).left, lastRight: at(length - 1).right, boxLeft: box.left, boxRight: box.right };
    });
}

async function taskAwaitingApproval(console: GroupPage, prompt: string) {
  const taskId = await console.createTask(prompt);
  const approval = await pendingApproval(console, taskId);
  await console.page.evaluate((id) => (window.location.hash = `#/review?task=${encodeURIComponent(id)}`), taskId);
  await console.page.getByRole('heading', { name: `Review: ${prompt}` }).waitFor();
  return { taskId, approval };
}

describe.each(['dark', 'light'] as const)('the review screen in the %s theme', (theme) => {
  test('diff in both layouts; a comment keeps its keys; Cmd/Ctrl+Enter on the page approves', async (ctx) => {
    const console = await openConsole(ctx, theme);
    const { page } = console;
    await withExtraFiles(page);
    const { taskId, approval } = await taskAwaitingApproval(console, `Greet the reviewers ${theme}`);

    // The changes: file list, the diff with commentable line numbers, the side column.
    const files = page.getByRole('navigation', { name: 'Changed files' });
    await files.getByRole('button').first().waitFor();
    await page.locator('.diff__table--unified').first().waitFor();
    const approve = page.getByRole('button', { name: 'Approve and deliver branch' });
    await approve.waitFor();
    await console.shoot('unified');

    // Paths read as written: a leading dot stays in front; a long path loses its start, not its end.
    const dotted = await pathLayout(page, DOT_PATH);
    expect(dotted.first).toBeLessThan(dotted.second);
    const long = await pathLayout(page, LONG_PATH);
    expect(long.first).toBeLessThan(long.boxLeft);
    expect(long.lastRight).toBeLessThanOrEqual(long.boxRight + 0.5);

    // A draft comment takes its own Cmd/Ctrl+Enter: the comment is added, nothing is delivered.
    await page.getByRole('button', { name: /^Comment on line \d+$/ }).first().click();
    const draft = page.getByRole('textbox', { name: /^Your comment on line \d+$/ });
    await expect.poll(() => draft.evaluate((el) => el === document.activeElement)).toBe(true);
    await draft.fill('Say hello');
    expect(await composingEnterTaken(draft)).toEqual(NOT_TAKEN);
    await draft.fill('Say hello in fewer words');
    await draft.press('Control+Enter');
    await page.getByText('Say hello in fewer words').waitFor();
    await draft.waitFor({ state: 'detached' });
    // Cmd/Ctrl+Enter in the general note is typing too.
    const note = page.getByRole('textbox', { name: 'Anything else for the agent' });
    await note.fill('and keep the tone');
    await note.press('Control+Enter');
    await page.waitForTimeout(400);
    expect((await approvalStatus(console, approval.id)).status).toBe('pending');
    expect(await note.getAttribute('placeholder')).toBe('Anything else? 1 line comment so far');
    await console.shoot('comment');

    // The conversation's diff shows side by side too.
    await page.getByRole('tab', { name: 'Transcript' }).click();
    await page.getByRole('button', { name: 'Show diff' }).first().click();
    await page.getByRole('button', { name: 'Side by side' }).first().click();
    await page.locator('.diff__table--split').first().waitFor();
    await console.shoot('split');
    await page.getByRole('tab', { name: 'Changes' }).click();

    // Outside any field, Cmd/Ctrl+Enter approves and goes back to the session.
    await page.getByRole('heading', { name: /^Review: / }).click();
    await page.keyboard.press('Control+Enter');
    await expect.poll(() => approvalStatus(console, approval.id).then((a) => a.status)).toBe('approved');
    await expect.poll(() => page.evaluate(() => window.location.hash)).toBe(`#/tasks/${encodeURIComponent(taskId)}`);

    await console.expectClean();
    expect(await unstyledClasses(console.page)).toEqual([]);
  });

  test('request changes as one message, then reject with a reason', async (ctx) => {
    const console = await openConsole(ctx, theme);
    const { page } = console;
    // An answer about another task's cost is not this task's cost.
    await page.route('**/api/v1/tasks/*/ledger', async (route) => {
      try {
        const response = await route.fetch();
        const ledger = (await response.json()) as Record<string, unknown>;
        await route.fulfill({ response, json: { ...ledger, taskId: 'another-task' } });
      } catch (failure) {
        // A poll still in flight when the test closes its page has nowhere to go.
        if (!page.isClosed()) throw failure;
      }
    });
    const ledgerAnswered = page.waitForResponse((response) => response.url().endsWith('/ledger'));
    const { taskId, approval } = await taskAwaitingApproval(console, `Rename the poller ${theme}`);
    await ledgerAnswered;
    await settle(page);
    const cost = page.getByRole('complementary', { name: 'Review summary' }).locator('section').filter({ has: page.getByRole('heading', { name: 'Cost' }) });
    expect(await cost.textContent()).toBe('CostLoading…');

    // Line comments and the note go back to the agent as one message, and then only what was
    // sent is cleared: a comment added and words typed while it is on its way stay.
    const steers = await holdRequests<{ message: string }>(page, '**/api/v1/tasks/*/steer');
    const steered = () => steers.bodies.map((body) => body.message);
    const lines = page.getByRole('button', { name: /^Comment on line \d+$/ });
    const draft = page.getByRole('textbox', { name: /^Your comment on line \d+$/ });
    const note = page.getByRole('textbox', { name: 'Anything else for the agent' });
    await lines.first().click();
    await draft.fill('Keep the old name');
    await draft.press('Enter');
    await note.fill('and its tests');
    const requestChanges = page.getByRole('button', { name: 'Request changes' });
    await requestChanges.click();
    await expect.poll(() => steers.bodies.length).toBe(1);
    await lines.last().click();
    await draft.fill('Say why in a comment');
    await draft.press('Enter');
    await note.press('End');
    await page.keyboard.type(' too');
    steers.open();
    await page.getByRole('status').getByText('Sent to the agent as one message').waitFor();
    await page.getByText('Keep the old name').waitFor({ state: 'detached' });
    expect(await page.getByText('Say why in a comment').isVisible()).toBe(true);
    expect(await note.inputValue()).toBe('too');
    expect(await note.getAttribute('placeholder')).toBe('Anything else? 1 line comment so far');
    expect(steered()).toHaveLength(1);
    expect(steered()[0]).toMatch(/^Please make these changes before I approve:\n- [^\n]+:\d+: Keep the old name\nand its tests$/);
    const { body } = await console.api(`/api/v1/tasks/${encodeURIComponent(taskId)}/events?since=0&limit=5000`);
    expect(JSON.stringify(body.events)).toContain(': Keep the old name');
    // With nothing left to send, Request changes waits for a comment or a note.
    await page.getByRole('button', { name: /^Remove your comment on line \d+$/ }).click();
    await note.fill('');
    expect(await requestChanges.isDisabled()).toBe(true);

    const reject = page.getByRole('button', { name: 'Reject', exact: true }).first();
    await reject.click();
    expect(await reject.getAttribute('aria-expanded')).toBe('true');
    const reason = page.getByRole('textbox', { name: 'What should it do instead?' });
    const confirm = page.getByRole('button', { name: 'Reject', exact: true }).last();
    expect(await confirm.isDisabled()).toBe(true);
    await reason.fill('   ');
    await reason.press('Control+Enter');
    await page.waitForTimeout(300);
    expect((await approvalStatus(console, approval.id)).status).toBe('pending');
    await reason.fill('Keep the old name; callers depend on it');
    await console.shoot('reject');
    await reason.press('Control+Enter');
    await expect.poll(() => approvalStatus(console, approval.id)).toMatchObject({
      status: 'rejected',
      reason: 'Keep the old name; callers depend on it',
    });
    await expect.poll(() => page.evaluate(() => window.location.hash)).toMatch(/^#\/tasks\//);

    await console.expectClean();
    expect(await unstyledClasses(console.page)).toEqual([]);
  });
});
