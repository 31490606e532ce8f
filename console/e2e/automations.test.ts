import { describe, expect, test } from 'vitest';
import { consolePage, expectFrameAlive } from './support/console-page';
import { holdSignIn } from './support/sign-in';

// The automations screen against the stand-in: an automation in plain sentences, a dry run
// on a pasted mail (and one over the size limit that is never sent), and mailbox sign-ins:
// with a code and out again, one that times out, and one the provider refuses.

process.env.PELKROW_STANDIN_SIGNIN_MS = '1500';
process.env.PELKROW_STANDIN_SIGNIN_EXPIRE_MS = '2500';

const open = consolePage('automations');

describe.each(['dark', 'light'] as const)('automations in the %s theme', (theme) => {
  // Over 40 s on a loaded machine (a mail of over 10 MB is pasted, sign-ins wait): room beyond the default minute.
  test('dry-run a pasted mail; sign a mailbox in with a code and out; a timed-out and a refused sign-in', { timeout: 180_000 }, async (ctx) => {
    const screen = await open(ctx, theme);
    const { page } = screen;
    await screen.go('#/automations');
    const list = page.getByRole('list', { name: 'Automations list' });
    await list.waitFor();
    await expect.poll(() => page.locator('.view-header__meta').textContent()).toBe('4 automations · 1 paused by a limit · 1 off');
    // The path offered for copying is the config.toml of the shell's own home, not a fixed one.
    await expect.poll(() => page.locator('.automations__note code').first().textContent()).toBe(`${screen.host.home}/config.toml`);
    await screen.shoot('list');
    // Each recent run wears its own badge; an automation off in config.toml has no switch.
    const invoiceRuns = page.getByRole('list', { name: 'Last runs of invoices' });
    expect(await invoiceRuns.locator('.pk-badge').allTextContents()).toEqual(['Waiting for approval', 'Sent', 'Not matched']);
    expect(await page.getByRole('button', { name: /^(Pause|Resume) old-alerts$/ }).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Pause invoices' }).count()).toBe(1);

    await page.getByRole('button', { name: 'invoices', exact: true }).click();
    const detail = page.getByRole('region', { name: 'Automation invoices' });
    await detail.waitFor();
    expect(await detail.getByText('When an email arrives in INBOX of mailbox “work” from alex@example.com, anyone at accounting.example.com or sam@example.org, and the sender’s domain passes DMARC.').count()).toBe(1);
    await detail.getByRole('button', { name: 'Test' }).click();
    await detail.getByRole('button', { name: 'A pasted email' }).click();
    const raw = detail.getByLabel(/^The raw email/);
    const run = detail.getByRole('button', { name: 'Run the test' });
    expect(await run.isDisabled()).toBe(true);

    // Over the limit: the message shows before anything is sent.
    let tests = 0;
    page.on('request', (request) => {
      if (request.url().endsWith('/automations/invoices/test')) tests += 1;
    });
    await raw.fill('x'.repeat(10_485_761));
    await expect.poll(() => detail.getByText('That email is larger than 10 MB.').count(), { timeout: 15_000 }).toBe(1);
    expect(await run.isDisabled()).toBe(true);
    await raw.fill('From: Alex <alex@example.com>\nSubject: Invoice 2043 <b>now</b>\n\nPlease file this.');
    await run.click();
    const results = detail.getByRole('list', { name: 'Test results' });
    await results.waitFor();
    expect(tests).toBe(1);
    await expect.poll(() => results.textContent()).toContain('Would run');
    expect(await results.textContent()).toContain('Alex <alex@example.com> “Invoice 2043 <b>now</b>”');
    expect(await results.locator('b').count()).toBe(0);
    await screen.shoot('dry-run');

    await detail.getByRole('button', { name: '← Automations' }).click();
    const support = page.getByRole('listitem', { name: 'Mailbox support' });
    const released = await holdSignIn(page, 'support');
    await support.getByRole('button', { name: 'Use a code instead' }).click();
    await expect.poll(() => support.locator('code').textContent()).toBe('WDJB-MJHT');
    const verify = support.getByRole('link', { name: 'https://microsoft.example.com/devicelogin' });
    expect(await verify.getAttribute('rel')).toBe('noopener noreferrer');
    expect(await verify.getAttribute('target')).toBe('_blank');
    await screen.shoot('sign-in-code');
    await released();
    await expect.poll(() => support.getByRole('status').textContent(), { timeout: 10_000 }).toBe('Signed in as help@acme.example.');
    await support.getByRole('button', { name: 'Sign out' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Keep signed in' }).waitFor();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Sign out' }).click();
    await expect.poll(() => support.getByRole('button', { name: 'Use a code instead' }).count()).toBe(1);
    await expect.poll(() => support.textContent()).toContain('Not signed in');

    // The browser flow: the page to open is a safe link, and a pasted address finishes it.
    const work = page.getByRole('listitem', { name: 'Mailbox work' });
    expect(await work.getByRole('button', { name: 'Use a code instead' }).count()).toBe(0);
    await work.getByRole('button', { name: 'Sign in with Google' }).click();
    const signInPage = work.getByRole('link', { name: 'Open the Google sign-in page' });
    expect(await signInPage.getAttribute('rel')).toBe('noopener noreferrer');
    const state = new URL((await signInPage.getAttribute('href'))!).searchParams.get('state');
    const finish = work.getByRole('button', { name: 'Finish' });
    expect(await finish.isDisabled()).toBe(true);
    await work.getByLabel(/^If the browser ends on a page/).fill(`  http://127.0.0.1:53682/oauth/callback?state=${state}&code=abc  `);
    await finish.click();
    await expect.poll(() => work.getByRole('status').textContent()).toBe('Signed in as me@work.example.');

    const archive = page.getByRole('listitem', { name: 'Mailbox archive' });
    await archive.getByRole('button', { name: 'Use a code instead' }).click();
    await expect.poll(() => archive.getByRole('alert').textContent(), { timeout: 10_000 }).toBe('The sign-in timed out. Try again.');
    const legacy = page.getByRole('listitem', { name: 'Mailbox legacy' });
    await legacy.getByRole('button', { name: 'Sign in with Microsoft' }).click();
    await expect.poll(() => legacy.getByRole('alert').textContent()).toBe('Microsoft refused the sign-in: the tenant blocks new sign-ins');
    await screen.shoot('sign-in-failures');

    // An automation that config.toml does not have: the list, with the alert.
    await screen.go('#/automations/missing-one');
    await expect.poll(() => page.getByText('There is no automation called “missing-one” in config.toml.').count()).toBe(1);
    await expectFrameAlive(page);
    await screen.expectClean();
  });
});
