import { describe, expect, test } from 'vitest';
import { approvalStatus, consolePage, pendingApproval, unstyledClasses, type GroupPage } from './support/console-page';

// The review screen in headless Chromium through the shell's test host and the stand-in: the
// changes in both layouts, a line comment whose Cmd/Ctrl+Enter stays inside it, approving from
// the page, and rejecting with a reason.

const openConsole = consolePage('review');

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
    const { taskId, approval } = await taskAwaitingApproval(console, `Greet the reviewers ${theme}`);

    // The changes: file list, the diff with commentable line numbers, the side column.
    const files = page.getByRole('navigation', { name: 'Changed files' });
    await files.getByRole('button').first().waitFor();
    await page.locator('.diff__table--unified').first().waitFor();
    const approve = page.getByRole('button', { name: 'Approve and deliver branch' });
    await approve.waitFor();
    await console.shoot('unified');

    // A draft comment takes its own Cmd/Ctrl+Enter: the comment is added, nothing is delivered.
    await page.getByRole('button', { name: /^Comment on line \d+$/ }).first().click();
    const draft = page.getByRole('textbox', { name: /^Your comment on line \d+$/ });
    await expect.poll(() => draft.evaluate((el) => el === document.activeElement)).toBe(true);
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
    const { taskId, approval } = await taskAwaitingApproval(console, `Rename the poller ${theme}`);

    // Line comments and the note go back to the agent as one message, and are then cleared.
    await page.getByRole('button', { name: /^Comment on line \d+$/ }).first().click();
    const draft = page.getByRole('textbox', { name: /^Your comment on line \d+$/ });
    await draft.fill('Keep the old name');
    await draft.press('Enter');
    const requestChanges = page.getByRole('button', { name: 'Request changes' });
    await requestChanges.click();
    await page.getByRole('status').getByText('Sent to the agent as one message').waitFor();
    await page.getByText('Keep the old name').waitFor({ state: 'detached' });
    expect(await requestChanges.isDisabled()).toBe(true);
    const { body } = await console.api(`/api/v1/tasks/${encodeURIComponent(taskId)}/events?since=0&limit=5000`);
    const sent = JSON.stringify(body.events);
    expect(sent).toContain('Please make these changes before I approve:\\n- ');
    expect(sent).toContain(': Keep the old name');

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
