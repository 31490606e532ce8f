import { describe, expect, test } from 'vitest';
import { decodeQrSvg } from '../src/shared/testing/qr-decode';
import { pageFetch } from './support/browser';
import { consolePage, expectFrameAlive } from './support/console-page';

// The setup wizard against a stand-in that starts like a fresh install: the first run lands
// on the wizard, and all eight steps are done, the last one through the demo task's approval.

const open = consolePage('setup');

describe.each(['dark', 'light'] as const)('setup in the %s theme', (theme) => {
  test('first run lands on the wizard and completes all eight steps to the demo task’s approval', async (ctx) => {
    process.env.PELKROW_STANDIN_FIRST_RUN = '1';
    process.env.PELKROW_STANDIN_PAIR_MS = '2500';
    const screen = await open(ctx, theme);
    const { page } = screen;
    const wizard = page.getByRole('region', { name: 'Setup' });
    await wizard.waitFor({ timeout: 15_000 });
    expect(await page.evaluate(() => window.location.hash)).toBe('#/setup');
    const title = wizard.locator('.setup__title');
    const progress = () => wizard.getByRole('progressbar').getAttribute('aria-label');

    // 1 and 2: the checks, then the image checks only.
    await wizard.getByRole('list', { name: 'System checks' }).waitFor();
    expect(await wizard.getByText('Windows only: this does not apply here.').count()).toBe(1);
    await screen.shoot('checks');
    await wizard.getByRole('button', { name: 'Continue' }).click();
    await expect.poll(() => title.textContent()).toBe('Sandbox image');
    await expect.poll(() => wizard.getByRole('list', { name: 'Image checks' }).getByRole('listitem').count()).toBe(2);
    await wizard.getByRole('button', { name: 'Continue' }).click();

    // 3: Claude off is ready at once.
    await expect.poll(() => title.textContent()).toBe('Claude');
    // The panel saves the choice first and shows it checked once the Supervisor has it.
    const off = wizard.getByRole('radio', { name: /^Off/ });
    await off.click();
    await expect.poll(() => off.isChecked(), { timeout: 10_000 }).toBe(true);
    const next = wizard.getByRole('button', { name: 'Continue' });
    await expect.poll(() => next.isEnabled(), { timeout: 10_000 }).toBe(true);
    await next.click();

    // 4: a model server found on this machine.
    await expect.poll(() => title.textContent()).toBe('Model endpoint');
    await wizard.locator('input[name="detected-server"]').first().check();
    await wizard.getByRole('button', { name: 'Add endpoint' }).click();
    await wizard.getByRole('button', { name: 'Continue' }).click();

    // 5: a Git host; the vault already holds its token, which is named before it is replaced.
    await expect.poll(() => title.textContent()).toBe('Git host');
    expect((await pageFetch(page, '/api/v1/secrets/github-token', { method: 'PUT', body: { value: 'old' } })).status).toBe(200);
    const git = wizard.getByRole('form', { name: 'Git host' });
    await git.getByLabel('Token').fill('ghp_new');
    await git.getByLabel('Repository').fill('acme/web');
    expect(await git.getByLabel('Name in Pelkrow').inputValue()).toBe('web');
    await git.getByLabel('Local checkout').fill('/home/me/web\t');
    await git.getByRole('button', { name: 'Connect' }).click();
    await expect.poll(() => git.getByRole('alert').textContent()).toContain('Local checkout: control characters');
    await git.getByLabel('Local checkout').fill('/home/me/web');
    await git.getByRole('button', { name: 'Connect' }).click();
    await expect.poll(() => git.getByRole('alert').textContent()).toContain('already holds a token named github-token');
    await screen.shoot('git-replace');
    await git.getByRole('button', { name: 'Replace the token and connect' }).click();
    await expect.poll(() => wizard.getByText('Connected', { exact: true }).count()).toBe(1);
    await wizard.getByRole('button', { name: 'Continue' }).click();

    // 6: preset and headroom, saved, then on.
    await expect.poll(() => title.textContent()).toBe('Preset');
    await wizard.getByRole('radio', { name: /^Frugal/ }).check();
    await wizard.getByRole('button', { name: 'Save' }).click();
    await wizard.getByText('It applies when the Supervisor restarts.').waitFor();
    await wizard.getByRole('button', { name: 'Continue' }).click();

    // 7: the phone pairs by QR code; the device found is the new one.
    await expect.poll(() => title.textContent()).toBe('Phone');
    await wizard.getByRole('button', { name: 'Show the pairing code' }).click();
    const qr = wizard.getByRole('img', { name: 'Pairing QR code for the Pelkrow phone app' });
    await qr.waitFor();
    expect(decodeQrSvg(await qr.evaluate((svg) => svg.outerHTML))).toMatch(/^pelkrow:\/\/pair\?relay=/);
    // The phone pairs a few seconds after the code is made, which a loaded machine may pass
    // before this look: until then the step's button waits for the user to say it paired.
    const phone = await wizard.evaluate((step) => ({
      paired: (step.textContent ?? '').includes('Paired with'),
      waits: Array.from(step.querySelectorAll('button')).some((button) => button.textContent?.trim() === 'Done, it is paired'),
    }));
    expect(phone.waits).toBe(!phone.paired);
    await screen.shoot('phone');
    await expect.poll(() => wizard.getByRole('status').last().textContent(), { timeout: 10_000 }).toBe('Paired with Pixel phone.');
    expect(await wizard.getByRole('button', { name: 'Done, it is paired' }).count()).toBe(0);
    await wizard.getByRole('button', { name: 'Continue' }).click();

    // 8: the demo task runs to its approval, which is decided here.
    await expect.poll(() => title.textContent()).toBe('Demo task');
    expect(await progress()).toBe('7 of 8 steps done or skipped');
    await wizard.getByRole('button', { name: 'Run the demo task' }).click();
    const approve = wizard.locator('.approval-card__actions .pk-btn--primary');
    await approve.waitFor({ timeout: 30_000 });
    await screen.shoot('demo-approval');
    await approve.click();
    await wizard.getByRole('button', { name: 'Finish setup' }).click();
    await wizard.waitFor({ state: 'detached' });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelkrow.setup.v1') ?? '{}') as { steps: Record<string, string> });
    expect(Object.values(stored.steps)).toEqual(Array(8).fill('done'));
    await expectFrameAlive(page);
    await screen.expectClean();
  });
});

describe('setup with a phone that never pairs', () => {
  test('the code stays up, nothing pairs, skipping goes on', async (ctx) => {
    process.env.PELKROW_STANDIN_FIRST_RUN = '1';
    process.env.PELKROW_STANDIN_PAIR_MS = 'never';
    const screen = await open(ctx, 'dark');
    const { page } = screen;
    const wizard = page.getByRole('region', { name: 'Setup' });
    await wizard.waitFor({ timeout: 15_000 });
    await wizard.getByRole('button', { name: /Phone/ }).click();
    await wizard.getByRole('button', { name: 'Show the pairing code' }).click();
    await wizard.getByRole('img', { name: 'Pairing QR code for the Pelkrow phone app' }).waitFor();
    await page.waitForTimeout(5000);
    expect(await wizard.getByText('Paired', { exact: true }).count()).toBe(0);
    expect(await wizard.getByRole('button', { name: 'Done, it is paired' }).count()).toBe(1);
    await wizard.getByRole('button', { name: 'Skip for now' }).click();
    await expect.poll(() => wizard.locator('.setup__title').textContent()).toBe('Demo task');
    await screen.shoot('phone-never-pairs');
    // Skipping the last step finishes the wizard: it closes.
    await wizard.getByRole('button', { name: 'Skip and finish' }).click();
    await wizard.waitFor({ state: 'detached' });
    await expectFrameAlive(page);
    await screen.expectClean();
  });
});
