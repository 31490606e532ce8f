import type { Page, Request, Route } from 'playwright-core';
import { describe, expect, test, type TestContext } from 'vitest';
import { settle } from './support/held-requests';
import { consolePage, type GroupPage } from './support/console-page';
import {
  goOfflineAndBack,
  holdRoute,
  HELD_FAILURE,
  sweepAction,
  sweepText,
  USER_WORK_INIT,
  type ActionCase,
  type Sweep,
  type TextCase,
} from './support/user-work';

// The sweep of the user's work on the forms: settings (hub, accounts, extensions, named
// workers), setup, tickets and guests. Each screen's text boxes keep what was typed across a
// route change and the offline panel, its actions stay busy and send once; and the faults met
// on these screens each have a case of their own below.

const open = consolePage('user-work-forms');

async function forms(ctx: TestContext, theme: 'dark' | 'light') {
  const screen = await open(ctx, theme, { initScript: USER_WORK_INIT });
  const sweep: Sweep = { console: screen, otherTask: '#/' };
  return { screen, page: screen.page, sweep };
}

/** Counts the page's requests of a method to paths that match. */
function countRequests(page: Page, method: string, path: RegExp): () => number {
  let count = 0;
  page.on('request', (request: Request) => {
    if (request.method() === method && path.test(new URL(request.url()).pathname)) count += 1;
  });
  return () => count;
}

/** The JSON bodies the page sends with a method to paths that match. */
function bodiesOf(page: Page, method: string, path: RegExp): unknown[] {
  const bodies: unknown[] = [];
  page.on('request', (request: Request) => {
    if (request.method() === method && path.test(new URL(request.url()).pathname)) bodies.push(request.postDataJSON());
  });
  return bodies;
}

async function rosterWorkers(screen: GroupPage): Promise<{ id: string; name: string; paused: boolean }[]> {
  return (await screen.api('/api/v1/roster')).body.workers as { id: string; name: string; paused: boolean }[];
}

/** Opens the form on a settings or setup page only when it is not open yet (it outlives a visit). */
const unlessShown = (form: (page: Page) => ReturnType<Page['getByRole']>, button: string) => async (page: Page) => {
  await settle(page);
  if ((await form(page).count()) === 0) await page.getByRole('button', { name: button, exact: true }).click();
  await form(page).waitFor();
};

describe('settings keep the user’s work', () => {
  test('unsaved hub edits outlive the offline panel, and a save sends only them', async (ctx) => {
    const { screen, page } = await forms(ctx, 'dark');
    // Unsaved hub edits outlive the offline panel; a reload shows every other field as loaded.
    await screen.go('#/settings/claude');
    await page.getByLabel('Headroom').fill('80');
    await screen.go('#/settings/routing');
    await page.getByLabel('Fix loops', { exact: true }).fill('7');
    expect((await screen.api('/api/v1/settings', 'PUT', { routing: { ci_fix_loops: 4 } })).status).toBe(200);
    await goOfflineAndBack(page);
    await expect.poll(() => page.getByLabel('Fix loops', { exact: true }).inputValue()).toBe('7');
    await expect.poll(() => page.getByLabel('CI fix loops').inputValue()).toBe('4');
    await screen.go('#/settings/claude');
    await expect.poll(() => page.getByLabel('Headroom').inputValue()).toBe('80');
    await screen.shoot('hub-kept');
    const saved = bodiesOf(page, 'PUT', /^\/api\/v1\/settings$/);
    await page.getByRole('button', { name: 'Save 2 changes' }).click();
    await expect.poll(() => saved).toEqual([{ claude: { headroom_percent: 80 }, routing: { max_fix_loops: 7 } }]);
    const hubBanner = page.getByText('Saved. Restart the Supervisor to apply.');
    await hubBanner.waitFor();

    await screen.expectClean();
  });

  test('a restart asked by the accounts panel ends its banner, the hub’s and the badges', async (ctx) => {
    const { screen, page } = await forms(ctx, 'light');
    await screen.go('#/settings/claude');
    await page.getByLabel('Headroom').fill('80');
    await page.getByRole('button', { name: 'Save 1 change' }).click();
    const hubBanner = page.getByText('Saved. Restart the Supervisor to apply.');
    await hubBanner.waitFor();
    // A restart asked for by the accounts panel ends its banner, the hub's, and the badges.
    await screen.go('#/settings/accounts');
    const accounts = page.getByRole('region', { name: 'Accounts' });
    // The choice shows checked once the Supervisor has it; its save asks for the restart.
    await accounts.getByRole('radio', { name: /^Share the work/ }).click();
    await expect.poll(() => hubBanner.count(), { timeout: 20_000 }).toBe(0);
    await expect.poll(() => accounts.getByText('It applies when the Supervisor restarts.').count(), { timeout: 20_000 }).toBe(0);
    await screen.go('#/settings/claude');
    await page.getByLabel('Headroom').waitFor();
    expect(await page.getByText('changed, applies after restart').count()).toBe(0);
    await screen.shoot('after-restart');

    await screen.expectClean();
  });

  test('a named worker’s save sends only what the user changed, and the roster follows changes made elsewhere', async (ctx) => {
    const { screen, page } = await forms(ctx, 'dark');
    await screen.go('#/settings/workers');
    const types = (await screen.api('/api/v1/roster')).body.types as { id: string }[];
    expect((await screen.api('/api/v1/roster', 'POST', { name: 'Spare', type: types[0].id })).status).toBe(200);
    const [first] = await rosterWorkers(screen);
    const list = page.getByRole('list', { name: 'Named workers' });
    // A named worker's edit sends only what the user changed: paused elsewhere meanwhile, it stays paused.
    await list.getByRole('listitem', { name: first.name }).getByRole('button', { name: 'Edit' }).click();
    const form = page.getByRole('form', { name: `Edit ${first.name}` });
    await form.getByLabel('Instructions').fill('Keep the diff small.');
    expect((await screen.api(`/api/v1/roster/${first.id}/pause`, 'POST')).status).toBe(200);
    // The roster follows the change made elsewhere, the open form with it.
    await list.getByRole('listitem', { name: first.name }).getByText('Paused', { exact: true }).waitFor();
    await expect.poll(() => form.getByRole('switch', { name: 'Start paused' }).isChecked()).toBe(true);
    const updates = bodiesOf(page, 'PUT', /^\/api\/v1\/roster\//);
    await form.getByRole('button', { name: 'Save' }).click();
    await form.waitFor({ state: 'detached' });
    expect(updates).toEqual([{ instructions: 'Keep the diff small.' }]);
    expect((await rosterWorkers(screen)).find((worker) => worker.id === first.id)?.paused).toBe(true);

    await screen.expectClean();
  });

  test('a double-click on a worker’s Remove sends one DELETE', async (ctx) => {
    const { screen, page } = await forms(ctx, 'light');
    await screen.go('#/settings/workers');
    const types = (await screen.api('/api/v1/roster')).body.types as { id: string }[];
    expect((await screen.api('/api/v1/roster', 'POST', { name: 'Spare', type: types[0].id })).status).toBe(200);
    const [, second] = await rosterWorkers(screen);
    const list = page.getByRole('list', { name: 'Named workers' });
    // A double-click on Remove sends one DELETE, and a removal that worked shows no error.
    const deletes = countRequests(page, 'DELETE', /^\/api\/v1\/roster\//);
    await list.getByRole('listitem', { name: second.name }).getByRole('button', { name: 'Remove' }).dblclick();
    await list.getByRole('listitem', { name: second.name }).waitFor({ state: 'detached' });
    await settle(page);
    expect(deletes()).toBe(1);
    expect(await page.getByRole('region', { name: 'Workers' }).getByRole('alert').count()).toBe(0);

    await screen.expectClean();
  });

  test('a failed list reload after an extension decision shows its error and the card offers nothing more', async (ctx) => {
    const { screen, page } = await forms(ctx, 'dark');
    // A failed list reload after a decision shows its error; the decided card offers nothing more.
    expect((await screen.api('/api/v1/extensions', 'POST', { spec: 'builtin:slack' })).status).toBe(200);
    await screen.go('#/settings/extensions');
    const extensions = page.getByRole('region', { name: 'Extensions' });
    const card = extensions.getByRole('article').first();
    await card.waitFor();
    // Every reload fails until the checks are done: the one after the decision and the one its
    // change event asks for, however late that event comes on a loaded machine.
    const list = /\/api\/v1\/extensions$/;
    const fail = (route: Route) =>
      route.request().method() === 'GET'
        ? route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'held', message: HELD_FAILURE }) })
        : route.fallback();
    await page.route(list, fail);
    await card.getByRole('button', { name: 'Reject' }).click();
    await extensions.getByRole('alert').filter({ hasText: HELD_FAILURE }).waitFor();
    expect(await card.getByRole('button', { name: 'Approve and install' }).isDisabled()).toBe(true);
    expect(await card.getByRole('button', { name: 'Reject' }).isDisabled()).toBe(true);
    await screen.shoot('extension-reload-failed');
    await page.unroute(list, fail);

    await screen.expectClean();
  });

  test('the sweep of the settings’ text boxes and actions', { timeout: 180_000 }, async (ctx) => {
    const { screen, sweep } = await forms(ctx, 'light');
    // The sweep: every text box of these pages keeps its text across a route change and the offline panel.
    const boxes: TextCase[] = [
      {
        name: 'a new worker’s instructions',
        route: '#/settings/workers',
        reach: unlessShown((p) => p.getByRole('form', { name: 'New worker' }), 'Add worker'),
        box: (p) => p.getByRole('form', { name: 'New worker' }).getByLabel('Instructions'),
        leaves: ['route', 'offline'],
      },
      {
        name: 'a new account’s name',
        route: '#/settings/accounts',
        reach: unlessShown((p) => p.getByRole('form', { name: 'Add a Claude account' }), 'Add account'),
        box: (p) => p.getByRole('form', { name: 'Add a Claude account' }).getByLabel('Name'),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
      {
        name: 'an install spec',
        route: '#/settings/extensions',
        reach: async (p) => p.getByRole('tab', { name: 'Add' }).click(),
        box: (p) => p.getByLabel('From anywhere else'),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
    ];
    for (const box of boxes) await sweepText(sweep, box);

    const actions: ActionCase[] = [
      {
        name: 'the hub’s save',
        route: '#/settings/routing',
        reach: async (p) => {
          const field = p.getByLabel('Fix loops', { exact: true });
          if ((await field.inputValue()) !== '9') await field.fill('9');
        },
        button: (p) => p.getByRole('form', { name: 'Settings' }).getByRole('button', { name: /^(Save|Saving…)/ }),
        request: { url: /\/api\/v1\/settings$/, method: 'PUT' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'a worker’s Remove',
        route: '#/settings/workers',
        button: (p) => p.getByRole('list', { name: 'Named workers' }).getByRole('listitem').first().getByRole('button', { name: /^(Remove|Removing…)$/ }),
        request: { url: /\/api\/v1\/roster\/[^/]+$/, method: 'DELETE' },
        leaves: ['route', 'offline'],
      },
    ];
    for (const action of actions) await sweepAction(sweep, action);
    await screen.expectClean();
  });
});

describe('setup, tickets and guests keep the user’s work', () => {
  test('a failed Git-host connect keeps the token it stored, and connecting again uses it', async (ctx) => {
    const { screen, page } = await forms(ctx, 'dark');
    await screen.go('#/setup');
    const wizard = page.getByRole('region', { name: 'Setup' });
    await wizard.getByRole('button', { name: /Git host/ }).first().click();
    const git = wizard.getByRole('form', { name: 'Git host' });
    await git.getByLabel('Token').fill('ghp_once');
    await git.getByLabel('Repository').fill('acme/web');
    await git.getByLabel('Local checkout').fill('/home/me/wbe');
    const stored = countRequests(page, 'PUT', /^\/api\/v1\/secrets\//);
    const connect = await holdRoute(page, /\/api\/v1\/integrations\/git-host$/, 'POST');
    await git.getByRole('button', { name: 'Connect' }).click();
    await expect.poll(() => connect.count()).toBe(1);
    await connect.release(true);
    await git.getByRole('alert').filter({ hasText: HELD_FAILURE }).waitFor();
    expect(await git.getByLabel('Token').inputValue()).toBe('ghp_once');
    await git.getByLabel('Local checkout').fill('/home/me/web');
    await git.getByRole('button', { name: 'Connect' }).click();
    await wizard.getByText('Connected', { exact: true }).waitFor();
    expect(await page.getByText('already holds a token').count()).toBe(0);
    expect(stored()).toBe(1);
    await screen.expectClean();
  });

  test('a ticket’s Status shows the value being saved and takes no second change', async (ctx) => {
    const { screen, page } = await forms(ctx, 'light');
    const tickets = (await screen.api('/api/v1/tickets?status=all')).body.tickets as { id: string; status: string }[];
    const ticket = tickets[0];
    // Tickets: the Status drop-down shows the value being saved and takes no second change meanwhile.
    await screen.go(`#/tickets/${encodeURIComponent(ticket.id)}`);
    const status = page.getByRole('combobox', { name: /^Status/ });
    await status.waitFor();
    const next = ticket.status === 'solved' ? 'open' : 'solved';
    const saving = await holdRoute(page, new RegExp(`/api/v1/tickets/${ticket.id}$`), 'PUT');
    await status.selectOption(next);
    await expect.poll(() => saving.count()).toBe(1);
    expect(await status.inputValue()).toBe(next);
    expect(await status.isDisabled()).toBe(true);
    await screen.shoot('ticket-status-saving');
    await saving.release(false);
    await expect.poll(() => status.isDisabled()).toBe(false);
    expect(await status.inputValue()).toBe(next);

    await screen.expectClean();
  });

  test('one POST per guest Pause however fast the clicks, and an action’s error outlives the next poll', async (ctx) => {
    const { screen, page } = await forms(ctx, 'dark');
    // Guests: one POST per Pause however fast the clicks; an action's error outlives the next poll.
    await screen.go('#/guests');
    const sam = page.getByRole('listitem', { name: 'Sam' });
    await sam.waitFor();
    const pauses = countRequests(page, 'POST', /^\/api\/v1\/guests\/[^/]+\/pause$/);
    const pause = await holdRoute(page, /\/api\/v1\/guests\/[^/]+\/pause$/, 'POST');
    await sam.getByRole('button', { name: 'Pause' }).dblclick();
    await expect.poll(() => pause.count()).toBe(1);
    // The answer is in, the list's reload is held: until the list shows the pause the card stays
    // busy, since a press on what it showed before would pause again.
    const reloads = await holdRoute(page, /\/api\/v1\/guests$/, 'GET');
    await pause.release(false);
    await expect.poll(() => reloads.count()).toBeGreaterThan(0);
    expect(await sam.getByRole('button', { name: 'Pausing…' }).isDisabled()).toBe(true);
    await reloads.release(false);
    await sam.getByRole('button', { name: 'Resume' }).waitFor();
    expect(pauses()).toBe(1);
    const resume = await holdRoute(page, /\/api\/v1\/guests\/[^/]+\/resume$/, 'POST');
    await sam.getByRole('button', { name: 'Resume' }).click();
    await expect.poll(() => resume.count()).toBe(1);
    await resume.release(true);
    const failure = page.getByRole('alert').filter({ hasText: HELD_FAILURE });
    await failure.waitFor();
    const polls = countRequests(page, 'GET', /^\/api\/v1\/guests$/);
    await expect.poll(() => polls(), { timeout: 20_000 }).toBeGreaterThan(0);
    await settle(page);
    expect(await failure.count()).toBe(1);
    await screen.shoot('guest-error-kept');
    await failure.getByRole('button', { name: 'Dismiss' }).click();
    await failure.waitFor({ state: 'detached' });

    await screen.expectClean();
  });

  test('the sweep of the setup’s, tickets’ and guests’ text boxes and actions', { timeout: 180_000 }, async (ctx) => {
    const { screen, page, sweep } = await forms(ctx, 'dark');
    const tickets = (await screen.api('/api/v1/tickets?status=all')).body.tickets as { id: string; status: string }[];
    const ticket = tickets[0];
    const boxes: TextCase[] = [
      {
        name: 'a Git host’s repository',
        route: '#/setup',
        reach: async (p) => p.getByRole('region', { name: 'Setup' }).getByRole('button', { name: /Git host/ }).first().click(),
        box: (p) => p.getByRole('form', { name: 'Git host' }).getByLabel('Repository'),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
      {
        name: 'a ticket’s note',
        route: `#/tickets/${encodeURIComponent(ticket.id)}`,
        box: (p) => p.getByRole('region', { name: 'Reply or note' }).getByRole('textbox'),
        leaves: ['route', 'offline'],
      },
      {
        name: 'a ticket’s tags',
        route: `#/tickets/${encodeURIComponent(ticket.id)}`,
        box: (p) => p.getByRole('textbox', { name: /^Tags/ }),
        singleLine: true,
        leaves: ['route'],
      },
      {
        name: 'a guest invite’s name',
        route: '#/guests',
        reach: unlessShown((p) => p.getByRole('alertdialog'), 'Invite a friend'),
        box: (p) => p.getByRole('alertdialog').getByLabel('Their name'),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
    ];
    for (const box of boxes) await sweepText(sweep, box);
    await page.keyboard.press('Escape');

    const actions: ActionCase[] = [
      {
        name: 'a guest’s Pause',
        route: '#/guests',
        button: (p) => p.getByRole('listitem', { name: 'Sam' }).getByRole('button', { name: /^(Pause|Pausing…)$/ }),
        request: { url: /\/api\/v1\/guests\/[^/]+\/pause$/, method: 'POST' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'a ticket’s status',
        route: `#/tickets/${encodeURIComponent(ticket.id)}`,
        button: (p) => p.getByRole('combobox', { name: /^Status/ }),
        press: async (p) => {
          const box = p.getByRole('combobox', { name: /^Status/ });
          await box.selectOption((await box.inputValue()) === 'open' ? 'pending' : 'open');
        },
        request: { url: new RegExp(`/api/v1/tickets/${ticket.id}$`), method: 'PUT' },
        leaves: ['route', 'offline'],
      },
    ];
    for (const action of actions) await sweepAction(sweep, action);
    await screen.expectClean();
  });
});

/** Shows the automation's test with a pasted mail (both outlive a visit once chosen). */
async function pastedTest(page: Page) {
  const detail = page.getByRole('region', { name: 'Automation invoices' });
  await detail.waitFor();
  await settle(page);
  if ((await detail.getByRole('button', { name: 'Close the test' }).count()) === 0) await detail.getByRole('button', { name: 'Test' }).click();
  await detail.getByRole('button', { name: 'A pasted email' }).click();
}

// The automations' test and sign-ins, a new ticket, the Claude login, key and model, MCP
// removal, the preset and the self-tests.
describe('automations, Claude access and models keep the user’s work', () => {
  test('the sweep of the automations’ and Claude’s text boxes', { timeout: 180_000 }, async (ctx) => {
    const { screen, page, sweep } = await forms(ctx, 'light');
    const claude = (p: Page) => p.getByRole('region', { name: 'Claude', exact: true });
    const boxes: TextCase[] = [
      {
        name: 'an automation test’s pasted mail',
        route: '#/automations/invoices',
        reach: pastedTest,
        box: (p) => p.getByLabel(/^The raw email/),
        leaves: ['route', 'offline'],
      },
      {
        name: 'a mailbox sign-in’s address',
        route: '#/automations',
        reach: async (p) => {
          const work = p.getByRole('listitem', { name: 'Mailbox work' });
          await work.waitFor();
          await settle(p);
          if ((await work.getByLabel(/^If the browser ends on a page/).count()) === 0) await work.getByRole('button', { name: 'Sign in with Google' }).click();
        },
        box: (p) => p.getByRole('listitem', { name: 'Mailbox work' }).getByLabel(/^If the browser ends on a page/),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
      {
        name: 'a new ticket’s question',
        route: '#/tickets',
        reach: unlessShown((p) => p.getByRole('form', { name: 'New ticket' }), 'New ticket'),
        box: (p) => p.getByRole('form', { name: 'New ticket' }).getByLabel('What they asked'),
        leaves: ['route', 'offline'],
      },
      {
        name: 'the Claude login’s code',
        route: '#/settings/claude',
        reach: unlessShown((p) => claude(p).getByLabel('Paste the code the page shows'), 'Log in'),
        box: (p) => claude(p).getByLabel('Paste the code the page shows'),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
      {
        name: 'the Claude model',
        route: '#/settings/claude',
        box: (p) => p.getByRole('form', { name: 'Model and effort' }).getByLabel('Model'),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
      {
        name: 'an Anthropic API key',
        route: '#/settings/claude',
        reach: async (p) => {
          await claude(p).getByRole('radio', { name: /^API key/ }).waitFor();
          await settle(p);
          if ((await claude(p).getByLabel('Anthropic API key', { exact: true }).count()) === 0) await claude(p).getByRole('radio', { name: /^API key/ }).check();
        },
        box: (p) => claude(p).getByLabel('Anthropic API key', { exact: true }),
        singleLine: true,
        leaves: ['route', 'offline'],
      },
    ];
    for (const box of boxes) await sweepText(sweep, box);
    await claude(page).getByRole('form', { name: 'Store the API key' }).getByRole('button', { name: 'Cancel' }).click();
    await screen.expectClean();
  });

  test('the sweep of the automations’, extensions’, Claude’s and models’ actions', { timeout: 180_000 }, async (ctx) => {
    const { screen, sweep } = await forms(ctx, 'dark');
    const actions: ActionCase[] = [
      {
        name: 'an automation’s test',
        route: '#/automations/invoices',
        reach: async (p) => {
          await pastedTest(p);
          await p.getByRole('button', { name: /^The last \d+ emails$/ }).click();
        },
        button: (p) => p.getByRole('button', { name: 'Run the test' }),
        request: { url: /\/api\/v1\/automations\/invoices\/test$/, method: 'POST' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'a mailbox sign-in',
        route: '#/automations',
        button: (p) => p.getByRole('listitem', { name: 'Mailbox legacy' }).getByRole('button', { name: 'Sign in with Microsoft' }),
        request: { url: /\/api\/v1\/mailboxes\/legacy\/sign-in$/, method: 'POST' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'a new ticket’s Open ticket',
        route: '#/tickets',
        reach: unlessShown((p) => p.getByRole('form', { name: 'New ticket' }), 'New ticket'),
        button: (p) => p.getByRole('form', { name: 'New ticket' }).getByRole('button', { name: 'Open ticket' }),
        request: { url: /\/api\/v1\/tickets$/, method: 'POST' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'an MCP server’s Remove',
        route: '#/settings/extensions',
        reach: async (p) => p.getByRole('tab', { name: 'MCP servers' }).click(),
        otherTab: async (p) => p.getByRole('tab', { name: /^Installed/ }).click(),
        button: (p) => p.getByRole('listitem', { name: 'docs-search' }).getByRole('button', { name: /^(Remove|Removing…)$/ }),
        request: { url: /\/api\/v1\/mcp\/servers\/docs-search$/, method: 'DELETE' },
        leaves: ['tab', 'route', 'offline'],
      },
      {
        name: 'the Claude login',
        route: '#/settings/claude',
        button: (p) => p.getByRole('region', { name: 'Claude', exact: true }).getByRole('button', { name: /^(Log in|Opening a login sandbox…)$/ }),
        request: { url: /\/api\/v1\/claude\/login\/browser$/, method: 'POST' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'a preset choice',
        route: '#/models',
        button: (p) => p.getByRole('radiogroup', { name: 'Preset' }).getByRole('radio', { name: /^Max quality/ }),
        request: { url: /\/api\/v1\/preset$/, method: 'PUT' },
        leaves: ['route', 'offline'],
      },
      {
        name: 'a model’s self-test',
        route: '#/models',
        button: (p) => p.getByRole('button', { name: /^(Run self-test|Starting…)$/ }).first(),
        request: { url: /\/api\/v1\/endpoints\/qualify$/, method: 'POST' },
        leaves: ['route', 'offline'],
      },
    ];
    for (const action of actions) await sweepAction(sweep, action);
    await screen.expectClean();
  });
});
