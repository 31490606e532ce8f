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

describe('tickets when things go wrong', () => {
  test('a reply is sent only once shown; a failed reload says so; search asks once; the form’s own messages', async (ctx) => {
    const screen = await open(ctx, 'dark');
    const { page } = screen;

    // The inbox's card for the waiting reply: its preview fails, so Send stays off until a retry shows it.
    type Thread = { ticket: { id: string; number: number }; messages: { reply: { status: string } | null }[] };
    const tickets = (await screen.api('/api/v1/tickets?status=all')).body.tickets as { id: string; number: number }[];
    const first = (await screen.api(`/api/v1/tickets/${tickets.find((t) => t.number === 1)!.id}`)).body as unknown as Thread;
    const preview = { ticket: first.ticket, message: first.messages.find((m) => m.reply?.status === 'pending') };
    let failing = true;
    await page.route('**/api/v1/approvals/*/ticket-reply', (route) =>
      failing
        ? route.fulfill({ status: 502, contentType: 'application/json', body: JSON.stringify({ error: 'bad_gateway', message: 'The helpdesk did not answer' }) })
        : route.fulfill({ json: preview }),
    );
    await screen.go('#/inbox');
    const card = page.getByRole('region', { name: 'Send this reply to the customer?' }).first();
    await card.waitFor({ timeout: 15_000 });
    const send = card.getByRole('button', { name: 'Send', exact: true });
    await expect.poll(() => card.getByRole('alert').textContent()).toContain('The reply could not be loaded, so it cannot be sent yet.');
    expect(await send.isDisabled()).toBe(true);
    await card.focus();
    await page.keyboard.press('Enter');
    await screen.shoot('reply-unseen');
    failing = false;
    await card.getByRole('button', { name: 'Try again' }).click();
    await expect.poll(() => card.getByLabel('The reply’s text').count()).toBe(1);
    expect(await send.isDisabled()).toBe(false);
    // Enter on the unseen card decided nothing.
    const approvals = (await screen.api('/api/v1/approvals')).body.approvals as { action: string; status: string }[];
    expect(approvals.filter((a) => a.action === 'helpdesk_reply').map((a) => a.status)).toEqual(['pending']);

    // A waiting reply shows once: in its approval, not again in the thread.
    await screen.go(`#/tickets/${encodeURIComponent(first.ticket.id)}`);
    const reply = page.getByRole('region', { name: 'Reply waiting for approval' });
    const text = await reply.getByLabel('The email’s text (edit it before sending)').inputValue();
    const thread = page.getByRole('list', { name: 'Thread' });
    await thread.waitFor();
    expect(text.length).toBeGreaterThan(0);
    expect(await thread.textContent()).not.toContain(text);

    // The search asks once the typing pauses, not per key.
    await screen.go('#/tickets');
    const list = page.getByRole('list', { name: 'Tickets' });
    await list.waitFor();
    let searches = 0;
    page.on('request', (request) => {
      if (/\/api\/v1\/tickets\?.*q=/.test(request.url())) searches += 1;
    });
    // One input per key, each drawn before the next (the microtask between them), all in one
    // turn of the page's loop: however busy the machine, no timer runs between two keys, as one
    // could between real key presses on a loaded machine.
    const drawn = await page.getByRole('searchbox', { name: 'Search tickets' }).evaluate(async (box: HTMLInputElement, word) => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
      const values: string[] = [];
      for (let end = 1; end <= word.length; end++) {
        setValue.call(box, word.slice(0, end));
        box.dispatchEvent(new Event('input', { bubbles: true }));
        await Promise.resolve();
        values.push(box.value);
      }
      return values;
    }, 'Refund');
    expect(drawn).toEqual(['R', 'Re', 'Ref', 'Refu', 'Refun', 'Refund']);
    await expect.poll(() => list.getByRole('listitem').count()).toBe(1);
    expect(searches).toBe(1);

    // A reload after a filter change that fails: a message and a retry, not the old rows.
    await page.route('**/api/v1/tickets?*', (route) =>
      route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ error: 'supervisor_unavailable', message: 'down' }) }),
    );
    await page.getByRole('group', { name: 'Status' }).getByRole('button', { name: 'All', exact: true }).click();
    await expect.poll(() => page.getByRole('alert').filter({ hasText: 'Could not load the tickets' }).count()).toBe(1);
    expect(await list.count()).toBe(0);
    await page.unroute('**/api/v1/tickets?*');
    await page.getByRole('button', { name: 'Try again' }).click();
    await list.waitFor();

    // The new-ticket form leaves checking to the console: the Supervisor's own message shows.
    await page.getByRole('button', { name: 'New ticket' }).click();
    const form = page.getByRole('form', { name: 'New ticket' });
    expect(await form.evaluate((element) => (element as HTMLFormElement).noValidate)).toBe(true);
    await form.getByRole('button', { name: 'Open ticket' }).click();
    await expect.poll(() => form.getByRole('alert').count()).toBe(1);
    await screen.shoot('new-ticket-refused');
    await screen.expectClean();
  });
});
