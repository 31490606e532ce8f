import { describe, expect, test } from 'vitest';
import { consolePage } from './support/console-page';
import { holdSignIn } from './support/sign-in';

// Mailbox sign-ins that go wrong on the way: a cancel the Supervisor refuses leaves the sign-in
// watched until it ends, and a start answer that has already ended shows its result at once.

process.env.PELKROW_STANDIN_SIGNIN_MS = '1500';
process.env.PELKROW_STANDIN_SIGNIN_EXPIRE_MS = '5000';

const open = consolePage('automations-sign-in');

describe('mailbox sign-ins that go wrong', () => {
  test('a refused cancel keeps watching; an ended start answer shows its result', async (ctx) => {
    const screen = await open(ctx, 'dark');
    const { page } = screen;
    await screen.go('#/automations');

    // The archive mailbox's sign-in is never finished: after the refused cancel it still times out.
    await page.route('**/api/v1/mailboxes/archive/sign-in/*', (route) =>
      route.request().method() === 'DELETE'
        ? route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'internal', message: 'cancel refused' }) })
        : route.fallback(),
    );
    const archive = page.getByRole('listitem', { name: 'Mailbox archive' });
    // Held on its waiting answer until the cancel is refused, whenever the stand-in lets it expire.
    const released = await holdSignIn(page, 'archive');
    await archive.getByRole('button', { name: 'Use a code instead' }).click();
    await archive.getByText('Waiting for you to finish signing in…').waitFor();
    await archive.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => archive.getByRole('alert').textContent()).toContain('cancel refused');
    await released();
    await expect.poll(() => archive.getByRole('alert').textContent(), { timeout: 15_000 }).toBe('The sign-in timed out. Try again.');
    expect(await archive.getByText('Waiting for you to finish signing in…').count()).toBe(0);

    // The start answer itself says it failed: no steps, no waiting, the reason.
    await page.route('**/api/v1/mailboxes/legacy/sign-in', (route) =>
      route.fulfill({
        json: {
          id: 'si-ended',
          mailbox: 'legacy',
          provider: 'microsoft',
          flow: 'browser',
          state: 'failed',
          url: 'https://login.example.com/authorize',
          redirectUri: 'http://127.0.0.1:53682/oauth/callback',
          userCode: null,
          verificationUri: null,
          verificationUriComplete: null,
          expiresAt: new Date(Date.now() + 60_000).toISOString(),
          account: null,
          error: 'The account is locked',
        },
      }),
    );
    const legacy = page.getByRole('listitem', { name: 'Mailbox legacy' });
    await legacy.getByRole('button', { name: 'Sign in with Microsoft' }).click();
    await expect.poll(() => legacy.getByRole('alert').textContent()).toBe('The account is locked');
    expect(await legacy.getByRole('link', { name: /sign-in page/ }).count()).toBe(0);
    expect(await legacy.getByRole('button', { name: 'Sign in with Microsoft' }).count()).toBe(1);
    await screen.shoot('ended-start');
    await screen.expectClean();
  });
});
