import type { Request } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { composingEnterTaken } from '../src/shared/testing/composition';
import { decodeQrSvg } from '../src/shared/testing/qr-decode';
import { consolePage, expectFrameAlive } from './support/console-page';

// The guests screen against the stand-in: invite a friend (the QR code reads back as the
// link), share Claude only after the exact name is typed, revoke, and a broken answer.

const open = consolePage('guests');

describe.each(['dark', 'light'] as const)('guests in the %s theme', (theme) => {
  test('invite with a QR code, share Claude by typing the name, revoke', async (ctx) => {
    const screen = await open(ctx, theme);
    const { page } = screen;
    await screen.go('#/guests');
    const sam = page.getByRole('listitem', { name: 'Sam' });
    await sam.waitFor();
    await expect.poll(() => sam.getByRole('meter', { name: 'Tasks today' }).getAttribute('aria-valuenow')).toBe('60');
    await expect.poll(() => page.getByText(/^Guest queue open: /).count()).toBe(1);
    await screen.shoot('list');

    await page.getByRole('button', { name: 'Invite a friend' }).click();
    const dialog = page.getByRole('alertdialog');
    await dialog.getByLabel('Their name').fill('  Jo  ');
    // The Enter that ends an input-method composition sends nothing: the name may be half typed.
    let asked = 0;
    const count = (request: Request) => {
      if (request.method() === 'POST' && new URL(request.url()).pathname.startsWith('/api/v1/guests')) asked += 1;
    };
    page.on('request', count);
    await composingEnterTaken(dialog.getByLabel('Their name'));
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    page.off('request', count);
    expect(asked).toBe(0);
    await dialog.getByRole('button', { name: 'Make the invite' }).click();
    const qr = dialog.getByRole('img', { name: 'Invite QR code for Jo' });
    await qr.waitFor();
    const link = await dialog.locator('code').textContent();
    expect(link).toMatch(/^pelkrow:\/\/join\//);
    expect(decodeQrSvg(await qr.evaluate((svg) => svg.outerHTML))).toBe(link);
    await screen.shoot('invite');
    await dialog.getByRole('button', { name: 'Done' }).click();
    const jo = page.getByRole('listitem', { name: 'Jo' });
    await jo.waitFor();

    // Sharing Claude: a name in another case is refused in the dialog, the exact one goes through.
    await sam.getByRole('button', { name: 'Share my Claude…' }).click();
    await dialog.getByLabel('Type “Sam” to confirm').fill('sam');
    await dialog.getByRole('button', { name: 'Share my Claude' }).click();
    await expect.poll(() => dialog.getByRole('alert').textContent()).toBe('Type “Sam” exactly to confirm');
    await screen.shoot('share-claude');
    await dialog.getByLabel('Type “Sam” to confirm').fill('Sam');
    await dialog.getByRole('button', { name: 'Share my Claude' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => sam.getByText('Claude: your subscription').count()).toBe(1);
    await expect.poll(() => sam.getByRole('button', { name: 'Stop sharing Claude' }).count()).toBe(1);

    // Revoke: only "Wipe" is left on the card.
    await jo.getByRole('button', { name: 'Revoke' }).click();
    await dialog.getByRole('button', { name: 'Revoke now' }).click();
    await dialog.waitFor({ state: 'detached' });
    await expect.poll(() => jo.getByRole('button').allTextContents()).toEqual(['Wipe']);
    await screen.shoot('revoked');

    // The busy switch flips the queue closed.
    await page.getByRole('button', { name: 'I’m busy' }).click();
    await expect.poll(() => page.getByText(/^Guest queue closed: /).count()).toBe(1);
    await page.getByRole('button', { name: 'Busy: no guest work' }).click();
    await expect.poll(() => page.getByText(/^Guest queue open: /).count()).toBe(1);

    // An answer that is not a guest list: its error shows, the last list stays, the frame lives.
    await page.route('**/api/v1/guests/*/pause', (route) =>
      route.fulfill({ status: 409, contentType: 'application/json', body: JSON.stringify({ error: 'conflict', message: 'Sam is busy elsewhere' }) }),
    );
    await sam.getByRole('button', { name: 'Pause' }).click();
    await expect.poll(() => sam.getByRole('alert').textContent()).toContain('Sam is busy elsewhere');
    await page.route('**/api/v1/guests', (route) => route.fulfill({ status: 200, contentType: 'application/json', body: '{"guests": 7}' }));
    await page.getByRole('button', { name: 'I’m busy' }).click();
    await expect.poll(() => page.getByRole('alert').first().textContent()).not.toBe('Sam is busy elsewhere');
    expect(await sam.isVisible()).toBe(true);
    await expectFrameAlive(page);
    await screen.shoot('bad-answer');
    await screen.expectClean();
  });
});

describe('guests when an action fails', () => {
  test('one new invite at a time; an action’s error stays on its card until dismissed', async (ctx) => {
    const screen = await open(ctx, 'dark');
    const { page } = screen;
    await screen.go('#/guests');
    const sam = page.getByRole('listitem', { name: 'Sam' });
    await sam.waitFor();

    // A slow invite: a second click asks nothing more.
    let invites = 0;
    let answer!: () => void;
    const answered = new Promise<void>((resolve) => (answer = resolve));
    await page.route('**/api/v1/guests/*/invite', async (route) => {
      invites += 1;
      await answered;
      await route.fallback();
    });
    const invite = sam.getByRole('button', { name: 'New invite' });
    await invite.click();
    await expect.poll(() => sam.getByRole('button', { name: 'Making the invite…' }).isDisabled()).toBe(true);
    await sam.getByRole('button', { name: 'Making the invite…' }).click({ force: true });
    answer();
    await page.getByRole('alertdialog').waitFor();
    expect(invites).toBe(1);
    await page.getByRole('alertdialog').getByRole('button', { name: 'Done' }).click();

    // A refused pause shows its error on Sam's card (past the next load too) until dismissed.
    await page.route('**/api/v1/guests/*/pause', (route) =>
      route.fulfill({ status: 409, contentType: 'application/json', body: JSON.stringify({ error: 'conflict', message: 'Sam is busy' }) }),
    );
    await sam.getByRole('button', { name: 'Pause' }).click();
    const error = sam.getByRole('alert');
    await expect.poll(() => error.textContent()).toContain('Sam is busy');
    await error.getByRole('button', { name: 'Dismiss' }).click();
    await error.waitFor({ state: 'detached' });
    await screen.expectClean();
  });
});
