import { describe, expect, test } from 'vitest';
import type { Page, Route } from 'playwright-core';
import { pageFetch } from './support/browser';
import { consolePage } from './support/console-page';

const waitingCard = (page: Page, title: string) =>
  page.getByRole('region', { name: 'Waiting for your approval' }).getByRole('article', { name: title }).waitFor();

// The settings hub in headless Chromium behind the shell's test host and the stand-in: a Claude
// login with a code, two settings on two pages saved at once, the account pool, installing an
// extension through its permission review, named workers, search, appearance, and bad answers.

process.env.PELKROW_STANDIN_RESTART_MS = '1500';
const openScreen = consolePage('settings');

describe.each(['dark', 'light'] as const)('settings in the %s theme', (theme) => {
  test('login, settings across pages, accounts, extensions, workers, appearance', async (ctx) => {
    const { page, host, pageErrors, shoot, go, unstyled, looseForms } = await openScreen(ctx, theme, { themeOnce: true, fullPage: true });

    // #/settings opens the Claude page; a browser login finishes with the pasted code.
    await go('#/settings');
    const claude = page.getByRole('region', { name: 'Claude', exact: true });
    await claude.getByRole('button', { name: 'Log in' }).click();
    const signIn = page.getByRole('link', { name: 'Open the sign-in page' });
    expect(await signIn.getAttribute('href')).toMatch(/^https:\/\/claude\.ai\//);
    expect(await signIn.getAttribute('rel')).toContain('noreferrer');
    await shoot('login');
    const finish = page.getByRole('button', { name: 'Finish login' });
    expect(await finish.isDisabled()).toBe(true);
    await page.getByLabel('Paste the code the page shows').fill('  code-from-the-page  ');
    await finish.click();
    await expect.poll(() => claude.textContent()).toContain('Logged in as you@example.com (max).');

    // API key without a stored key: the key form opens and nothing is saved until a key is.
    await claude.getByRole('radio', { name: /^API key/ }).check();
    await claude.getByRole('button', { name: 'Save key and switch' }).waitFor();
    expect((await pageFetch(page, '/api/v1/claude', { method: 'GET' })).body.next).toMatchObject({ mode: 'subscription' });
    await claude.getByRole('button', { name: 'Cancel' }).click();
    await expect.poll(() => claude.getByRole('radio', { name: /^Subscription/ }).isChecked()).toBe(true);

    // Two settings on two pages, one save; a restart key brings the banner.
    await go('#/settings/workers');
    await page.getByLabel('Parallel workers').fill('4');
    await go('#/settings/approvals');
    await page.getByLabel('Per day').fill(' $ 3.5');
    const save = page.getByRole('button', { name: /^Save \d/ });
    await expect.poll(() => save.textContent()).toBe('Save 2 changes');
    expect(await page.getByText('1 of them on other pages').count()).toBe(1);
    await shoot('two-changes');
    await save.click();
    await page.getByText('Saved. Restart the Supervisor to apply.').waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Save', exact: true }).isDisabled()).toBe(true);
    await go('#/settings/workers');
    const parallel = page.locator('.setting').filter({ hasText: 'Parallel workers' });
    await expect.poll(() => parallel.textContent()).toContain('changed, applies after restart');
    expect(await parallel.textContent()).toContain('Running: 2');
    // An invalid field blocks saving with its hint.
    await page.getByLabel('Parallel workers').fill('0');
    await page.getByText('⚠ Enter a whole number from 1 to 32.').waitFor();
    expect(await page.getByRole('button', { name: /^Save/ }).isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Discard edits' }).click();
    await shoot('restart-banner');

    // A new effort restarts the Supervisor; the panel waits for it and shows the running choice,
    // and the hub reads the settings again: the banner and the badges go.
    await go('#/settings');
    await claude.getByRole('combobox', { name: /^Effort/ }).selectOption('high');
    // The stand-in is back a second and a half after the save, which a loaded machine may pass
    // before this look: until then the page reads the Supervisor as still restarting.
    const restarting = async (route: Route) => {
      if (route.request().method() !== 'GET') return route.fallback();
      const response = await route.fetch();
      return route.fulfill({ response, json: { ...((await response.json()) as object), restartRequired: true } });
    };
    await page.route('**/api/v1/claude', restarting);
    await claude.getByRole('button', { name: 'Save model and effort' }).click();
    await claude.getByText('Restarting the Supervisor to apply the change…').waitFor();
    await shoot('restarting');
    await page.unroute('**/api/v1/claude', restarting);
    await expect.poll(() => claude.textContent()).toContain('Running: claude-sonnet-5 · effort high');
    await expect.poll(() => page.getByText('Saved. Restart the Supervisor to apply.').count()).toBe(0);
    await go('#/settings/workers');
    await expect.poll(() => parallel.textContent()).toContain('Running: 4');
    expect(await parallel.textContent()).not.toContain('changed, applies after restart');

    // The account pool: switching one account off keeps its model; a new one waits for the restart.
    await go('#/settings/accounts');
    // A page without fields shows no Save button while nothing is edited.
    await page.getByRole('region', { name: 'Accounts' }).waitFor();
    expect(await page.getByRole('button', { name: 'Discard edits' }).isVisible()).toBe(false);
    const work = page.getByRole('listitem', { name: 'work' });
    await expect.poll(() => work.textContent()).toContain('claude-opus-5');
    await page.getByRole('button', { name: 'Add account' }).click();
    const addForm = page.getByRole('form', { name: 'Add a Claude account' });
    await addForm.getByLabel('Name').fill('default');
    await addForm.getByText('Use letters, digits').waitFor();
    await addForm.getByLabel('Name').fill(' Team Two ');
    await addForm.getByRole('button', { name: 'Add account' }).click();
    // Without a model of its own it runs the default account's.
    const team = page.getByRole('listitem', { name: 'team-two' });
    await expect.poll(() => team.textContent()).toContain('Subscription · claude-sonnet-5');
    await work.getByRole('switch', { name: 'Use this account' }).click();
    await expect.poll(() => work.textContent()).toContain('Off');
    expect(await work.textContent()).toContain('API key · claude-opus-5');
    // Switching another account off leaves this one's entry as it was: it still inherits.
    const settings = (await pageFetch(page, '/api/v1/settings', { method: 'GET' })).body as { saved: { claude: { accounts: unknown } } };
    expect(settings.saved.claude.accounts).toEqual([
      { name: 'work', mode: 'api_key', model: 'claude-opus-5', enabled: false, headroom_percent: 40, api_key: { vault: 'claude-account-work' } },
      { name: 'team-two', mode: 'subscription' },
    ]);
    await shoot('accounts');

    // Extensions: a spec that does not parse says so; a real one waits for approval first.
    await go('#/settings/extensions');
    const extensions = page.getByRole('region', { name: 'Extensions' });
    await extensions.getByRole('tab', { name: 'Add' }).click();
    const spec = page.getByLabel('From anywhere else');
    await spec.fill('nonsense');
    await page.getByRole('button', { name: 'Review and install' }).click();
    await expect.poll(() => extensions.getByRole('alert').textContent()).toContain('is not an install spec');
    expect(await spec.inputValue()).toBe('nonsense');
    await page.getByRole('button', { name: 'Add Slack' }).click();
    await waitingCard(page, 'Install Slack notifications 1.0.0');
    await page.getByRole('tab', { name: 'Add' }).click();
    await page.getByLabel('From anywhere else').fill('npm:@acme/lint-kit@1.0.0');
    await page.getByRole('button', { name: 'Review and install' }).click();
    const waiting = page.getByRole('region', { name: 'Waiting for your approval' });
    const lintKit = waiting.getByRole('article', { name: 'Install @acme/lint-kit 1.0.0' });
    await lintKit.waitFor();
    expect(await lintKit.textContent()).toContain('It may:');
    expect(await lintKit.textContent()).toContain('Reach api.example.com');
    // Nothing counts as installed before the click, Slack's one-click install included.
    const installed = page.getByRole('list', { name: 'Installed extensions' });
    expect(await installed.getByRole('listitem').count()).toBe(1);
    expect(await waiting.getByRole('article').count()).toBe(2);
    await shoot('extension-review');
    await lintKit.getByRole('button', { name: 'Approve and install' }).click();
    await installed.getByRole('listitem', { name: '@acme/lint-kit' }).waitFor();
    expect(await waiting.getByRole('article').count()).toBe(1);
    await page.getByRole('tab', { name: 'MCP servers' }).click();
    await page.getByRole('list', { name: 'MCP servers' }).waitFor();
    expect(await page.getByRole('listitem', { name: 'tracker' }).getByRole('button', { name: 'Remove' }).count()).toBe(0);
    await shoot('extensions');

    // Named workers: a bad route is refused in the form, then add, edit and remove.
    await go('#/settings/workers');
    await page.getByRole('button', { name: 'Add worker' }).click();
    const form = page.getByRole('form', { name: 'New worker' });
    await form.getByLabel('Name').fill('Fixer');
    await form.getByText('Models (optional)').click();
    await form.getByLabel('Coder', { exact: true }).fill('gpt-nothing');
    await form.getByRole('button', { name: 'Add worker' }).click();
    await form.getByText('"gpt-nothing" should look like endpoint:model, claude or claude@account').waitFor();
    await form.getByLabel('Coder', { exact: true }).fill('local:standin-coder');
    await form.getByLabel('Coder fallbacks').fill(' , claude@work ,');
    await form.getByRole('button', { name: 'Add worker' }).click();
    const fixer = page.getByRole('listitem', { name: 'Fixer' });
    await fixer.waitFor();
    await shoot('workers');
    await fixer.getByRole('button', { name: 'Edit' }).click();
    const edit = page.getByRole('form', { name: 'Edit Fixer' });
    expect(await edit.getByLabel('Coder fallbacks').inputValue()).toBe('claude@work');
    await edit.getByLabel('Name').fill('Fixer Two');
    await edit.getByRole('button', { name: 'Save' }).click();
    const renamed = page.getByRole('listitem', { name: 'Fixer Two' });
    await renamed.waitFor();
    await renamed.getByRole('button', { name: 'Remove' }).click();
    await renamed.waitFor({ state: 'detached' });

    // Search over pages and fields.
    await page.getByLabel('Search settings').fill('budget');
    const results = page.getByRole('region', { name: 'Search results' });
    await expect.poll(() => results.getByRole('link').allTextContents()).toEqual([
      'Approvals & budgets Settings › Approvals & budgets',
      'Per task Settings › Approvals & budgets',
      'Per day Settings › Approvals & budgets',
    ]);
    await shoot('search');
    await results.getByRole('link', { name: /Per day/ }).click();
    expect(await page.getByLabel('Search settings').inputValue()).toBe('');

    // The config.toml note names the real home inside the desktop shell.
    await go('#/settings/elsewhere');
    await expect.poll(() => page.getByRole('region', { name: 'Configured in config.toml' }).textContent()).toContain(`${host.home}/config.toml`);

    // Appearance applies at once and survives a reload.
    await go('#/appearance');
    await page.getByRole('heading', { name: 'Themes & appearance' }).waitFor();
    const other = theme === 'dark' ? 'Midnight' : 'Paper';
    await page.getByText(other, { exact: true }).click();
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.theme)).toBe(other.toLowerCase());
    await page.getByRole('radio', { name: 'Green', exact: true }).check({ force: true });
    await expect.poll(() => page.evaluate(() => document.documentElement.dataset.accent)).toBe('green');
    await shoot('appearance');
    await page.reload();
    await page.getByRole('heading', { name: 'Themes & appearance' }).waitFor();
    expect(await page.evaluate(() => [document.documentElement.dataset.theme, document.documentElement.dataset.accent])).toEqual([
      other.toLowerCase(),
      'green',
    ]);

    expect(pageErrors).toEqual([]);
    expect([...unstyled].sort()).toEqual([]);
    expect([...looseForms]).toEqual([]);
  });
});

describe('bad answers stay where the user acted', () => {
  test('a settings answer with unknown keys and an expired login leave the frame alive', async (ctx) => {
    const { page, go, shoot, pageErrors } = await openScreen(ctx, 'dark', { fullPage: true });
    await page.route('**/api/v1/settings', (route) =>
      route.fulfill({
        status: 200,
        contentType: 'application/json',
        body: JSON.stringify({ current: { workers: { parallel: 'many', bogus: 1 } }, saved: {}, restartRequired: false }),
      }),
    );
    await page.route('**/api/v1/claude/login/*/code', (route) =>
      route.fulfill({ status: 409, contentType: 'application/json', body: JSON.stringify({ error: 'conflict', message: 'This login has expired; start a new one' }) }),
    );
    await go('#/settings/claude');
    await expect.poll(() => page.getByRole('alert').first().textContent()).toMatch(/Could not load settings: the Supervisor's answer does not fit this console \(current\.workers/);
    const claude = page.getByRole('region', { name: 'Claude', exact: true });
    await claude.getByRole('button', { name: 'Log in' }).click();
    await page.getByLabel('Paste the code the page shows').fill('late-code');
    await page.getByRole('button', { name: 'Finish login' }).click();
    await expect.poll(() => claude.getByRole('alert').textContent()).toBe('This login has expired; start a new one');
    // The login is dropped: the user starts a new one.
    await claude.getByRole('button', { name: 'Log in' }).waitFor();
    await shoot('bad-answers');
    expect(await page.getByRole('navigation', { name: 'Settings pages' }).isVisible()).toBe(true);
    // Without a readable settings record the pool is not saved on a guess.
    await go('#/settings/accounts');
    const accounts = page.getByRole('region', { name: 'Accounts' });
    await accounts.getByRole('listitem', { name: 'work' }).getByRole('switch', { name: 'Use this account' }).click();
    await expect.poll(() => accounts.getByRole('alert').textContent()).toMatch(/^Could not read the stored accounts: .+ Nothing was saved\.$/);
    expect(await accounts.getByRole('listitem', { name: 'work' }).getByRole('switch').isChecked()).toBe(true);

    // The models screen with a refused role table and a usage answer it cannot read.
    await page.route('**/api/v1/roles', (route) =>
      route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'internal', message: 'The router is down' }) }),
    );
    await page.route('**/api/v1/usage?*', (route) =>
      route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ since: 'yesterday', days: [] }) }),
    );
    await go('#/models');
    await expect.poll(() => page.getByRole('alert').first().textContent()).toBe('Could not load roles: The router is down');
    expect(await page.getByRole('radiogroup', { name: 'Preset' }).isVisible()).toBe(true);
    await go('#/usage');
    await expect.poll(() => page.getByRole('alert').first().textContent()).toMatch(/^Could not load usage: the Supervisor's answer does not fit this console \(since: /);
    expect(await page.getByRole('button', { name: 'Menu' }).isVisible()).toBe(true);
    expect(pageErrors).toEqual([]);
  });
});
