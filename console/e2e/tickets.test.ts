import { describe, expect, test } from 'vitest';
import { consolePage, expectFrameAlive } from './support/console-page';

// The tickets screen against the stand-in: approve a drafted reply, draft one and refuse it
// with a reason, and a customer mail full of HTML shown as plain text.

const open = consolePage('tickets');

describe.each(['dark', 'light'] as const)('tickets in the %s theme', (theme) => {
  test('answer a ticket and approve the reply, refuse one with a reason, HTML stays text', async (ctx) => {
    const screen = await open(ctx, theme);
    const { page } = screen;
    await screen.go('#/tickets');
    const list = page.getByRole('list', { name: 'Tickets' });
    await list.waitFor();
    await expect.poll(() => page.locator('.view-header__meta').textContent()).toBe('4 tickets · 4 new · 1 reply to approve');
    await screen.shoot('list');

    // The search narrows the list to one ticket by its number.
    await page.getByRole('searchbox', { name: 'Search tickets' }).fill('#1');
    await expect.poll(() => list.getByRole('listitem').count()).toBe(1);
    await page.getByRole('button', { name: '#1 Refund for order 1042' }).click();
    const reply = page.getByRole('region', { name: 'Reply waiting for approval' });
    await reply.waitFor();
    await screen.shoot('reply-waiting');
    const text = reply.getByLabel('The email’s text (edit it before sending)');
    await text.fill('Refunded today. Sorry for the wait!');
    await reply.getByRole('button', { name: 'Save and send' }).click();
    await reply.waitFor({ state: 'detached' });
    const thread = page.getByRole('list', { name: 'Thread' });
    await expect.poll(() => thread.textContent()).toContain('Refunded today. Sorry for the wait!');
    await expect.poll(() => thread.getByText('Sent', { exact: true }).count()).toBe(1);
    await screen.shoot('reply-sent');

    // Another ticket: a drafted reply, refused with a reason.
    await page.getByRole('button', { name: '← Tickets' }).click();
    await page.getByRole('searchbox', { name: 'Search tickets' }).fill('');
    await page.getByRole('button', { name: '#2 Login link does not work' }).click();
    const composer = page.getByRole('region', { name: 'Reply or note' });
    await composer.getByLabel('Instructions for the draft, or your own reply').fill('explain the link lasts an hour');
    await composer.getByRole('button', { name: 'Draft a reply' }).click();
    await page.getByRole('region', { name: 'Reply being drafted' }).waitFor();
    const waiting = page.getByRole('region', { name: 'Reply waiting for approval' });
    await waiting.waitFor({ timeout: 10_000 });
    await waiting.getByRole('button', { name: 'Don’t send…' }).click();
    const refuse = waiting.getByRole('button', { name: 'Don’t send', exact: true });
    await waiting.getByLabel('Why not send it? Nothing goes out.').fill('   ');
    expect(await refuse.isDisabled()).toBe(true);
    await waiting.getByLabel('Why not send it? Nothing goes out.').fill('We fixed the link instead');
    await screen.shoot('refusing');
    await refuse.click();
    await waiting.waitFor({ state: 'detached' });
    await expect.poll(() => thread.getByText('Not sent', { exact: true }).count()).toBe(1);

    // Customer mail with HTML in it reads as text: no element is made from it.
    await page.getByRole('button', { name: '← Tickets' }).click();
    await page.getByRole('button', { name: '#3 Weird formatting in my invoice' }).click();
    await expect.poll(() => thread.textContent()).toContain("<script>alert('x')</script>");
    expect(await thread.locator('img, script, b').count()).toBe(0);
    await screen.shoot('html-as-text');
    await expectFrameAlive(page);
    await screen.expectClean();
  });
});
