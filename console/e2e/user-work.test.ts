import type { Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { settle } from './support/held-requests';
import { consolePage, pendingApproval, type GroupPage } from './support/console-page';
import {
  eachCase,
  HELD_FAILURE,
  holdRoute,
  sweepAction,
  sweepText,
  USER_WORK_INIT,
  goOfflineAndBack,
  type ActionCase,
  type Sweep,
  type TextCase,
} from './support/user-work';

// The user's work belongs to what it is about, not to the view on screen: typed text, actions
// in flight and open questions survive another tab, another task, another route and the offline
// panel, and a second press sends nothing. Against the stand-in's lived-in world: a running
// task, one waiting to be delivered (with its review), a question and one paused at its budget.

const openConsole = consolePage('user-work');
const DEMO = { PELKROW_STANDIN_DEMO: '1' };

interface World {
  running: string;
  other: string;
  deliver: string;
  budget: string;
  /** A task of this test's own that ran to its approval: its review has changes. */
  review: string;
}

async function demoWorld(console: GroupPage, withReview: boolean): Promise<World> {
  const tasks = (await console.api('/api/v1/tasks')).body.tasks as { id: string; title: string }[];
  const id = (title: string) => {
    const task = tasks.find((entry) => entry.title === title);
    if (task === undefined) throw new Error(`no demo task "${title}"`);
    return task.id;
  };
  let review = '';
  if (withReview) {
    review = await console.createTask('Greet the reviewers');
    await pendingApproval(console, review);
  }
  return {
    review,
    running: id('Add a health check route'),
    other: id('Fix the flaky port test'),
    deliver: id('Document the Docker image'),
    budget: id('Speed up the search'),
  };
}

const taskRoute = (id: string) => `#/tasks/${encodeURIComponent(id)}`;
const reviewRoute = (id: string) => `#/review?task=${encodeURIComponent(id)}`;

async function open(console: GroupPage, hash: string, withReview = false): Promise<Sweep & { world: World }> {
  const world = await demoWorld(console, withReview);
  await console.go(hash);
  return { console, world, otherTask: taskRoute(world.other) };
}

const workspace = (page: Page) => page.getByRole('complementary', { name: 'Agent workspace' });

/** The review's Changes tab, with its first file shown. */
async function reviewChanges(page: Page) {
  await page.getByRole('tab', { name: 'Changes' }).click();
  await page.getByRole('navigation', { name: 'Changed files' }).getByRole('button').first().waitFor();
}

const toWalkthrough = async (page: Page) => {
  await page.getByRole('tab', { name: 'Walkthrough' }).click();
};

function textCases(world: World): TextCase[] {
  return [
    {
      name: 'the steering box',
      route: taskRoute(world.running),
      box: (page) => page.getByRole('textbox', { name: /^Message the agent working on / }),
      leaves: ['task', 'route', 'offline'],
    },
    {
      name: 'the new-task box',
      route: '#/',
      box: (page) => page.getByRole('textbox', { name: 'Describe a new task' }),
      leaves: ['task', 'route'],
    },
    {
      name: "the new task's checks",
      route: '#/',
      reach: async (page) => {
        const chip = page.getByRole('button', { name: '+ Checks' });
        if ((await chip.count()) > 0) await chip.click();
      },
      box: (page) => page.getByRole('textbox', { name: 'Acceptance checks' }),
      leaves: ['route'],
    },
    {
      name: "the review's general note",
      route: reviewRoute(world.review),
      reach: reviewChanges,
      otherTab: toWalkthrough,
      box: (page) => page.getByRole('textbox', { name: 'Anything else for the agent' }),
      leaves: ['tab', 'route', 'offline'],
    },
    {
      name: "the review's reject reason",
      route: reviewRoute(world.review),
      reach: async (page) => {
        await reviewChanges(page);
        const reject = page.getByRole('complementary', { name: 'Review summary' }).getByRole('button', { name: 'Reject' }).first();
        if ((await reject.getAttribute('aria-expanded')) !== 'true') await reject.click();
      },
      otherTab: toWalkthrough,
      box: (page) => page.locator('.review__reject textarea'),
      leaves: ['tab'],
    },
    {
      name: 'a draft line comment',
      route: reviewRoute(world.review),
      reach: async (page) => {
        await reviewChanges(page);
        await page.getByRole('navigation', { name: 'Changed files' }).getByRole('button').first().click();
        const box = page.getByRole('textbox', { name: /^Your comment on line \d+$/ });
        if ((await box.count()) === 0) await page.getByRole('button', { name: /^Comment on line \d+$/ }).first().click();
      },
      // Another file of the same review, then back to the first.
      otherTab: async (page) => {
        await page.getByRole('navigation', { name: 'Changed files' }).getByRole('button').nth(1).click();
      },
      box: (page) => page.getByRole('textbox', { name: /^Your comment on line \d+$/ }),
      leaves: ['tab', 'route'],
    },
    {
      name: "an approval card's reject reason",
      route: '#/inbox',
      reach: async (page) => {
        // A card far down the inbox comes into the page as it nears the screen.
        await page.locator('.inbox__entry', { hasText: 'Document the Docker image' }).first().scrollIntoViewIfNeeded();
        const card = page.getByRole('region', { name: /for Document the Docker image$/ });
        await card.waitFor();
        const reason = card.getByRole('textbox');
        if ((await reason.count()) === 0) await card.getByRole('button', { name: /^Reject/ }).click();
      },
      box: (page) => page.getByRole('region', { name: /for Document the Docker image$/ }).getByRole('textbox'),
      leaves: ['route', 'offline'],
    },
    {
      name: 'a raised budget',
      route: '#/inbox',
      box: (page) => page.getByRole('form', { name: 'Raise budget' }).getByRole('spinbutton'),
      text: '7.25',
      leaves: ['route'],
    },
  ];
}

function actionCases(world: World): ActionCase[] {
  const task = encodeURIComponent(world.running);
  return [
    {
      name: "the workspace's Pause",
      route: taskRoute(world.running),
      button: (page) => workspace(page).getByRole('button', { name: 'Pause', exact: true }),
      request: { url: `**/api/v1/tasks/${task}/pause`, method: 'POST' },
      leaves: ['task', 'route', 'offline'],
    },
    {
      name: 'Request changes',
      route: reviewRoute(world.review),
      reach: reviewChanges,
      otherTab: toWalkthrough,
      press: async (page) => {
        await page.getByRole('textbox', { name: 'Anything else for the agent' }).fill('Say which base image');
        await page.getByRole('button', { name: 'Request changes' }).click();
      },
      button: (page) => page.getByRole('button', { name: 'Request changes' }),
      request: { url: `**/api/v1/tasks/${encodeURIComponent(world.review)}/steer`, method: 'POST' },
      leaves: ['tab', 'route'],
    },
    {
      name: 'Approve on the review',
      route: reviewRoute(world.review),
      reach: reviewChanges,
      otherTab: toWalkthrough,
      button: (page) => page.getByRole('button', { name: 'Approve and deliver branch' }),
      request: { url: '**/api/v1/approvals/*/decide', method: 'POST' },
      leaves: ['tab'],
    },
    {
      name: 'Pause all',
      route: '#/agents',
      button: (page) => page.locator('.view-header').getByRole('button', { name: 'Pause all' }),
      request: { url: '**/api/v1/workers/pause', method: 'POST' },
      leaves: ['task', 'offline'],
    },
    {
      name: 'Raise budget',
      route: '#/inbox',
      button: (page) => page.getByRole('form', { name: 'Raise budget' }).getByRole('button', { name: 'Raise budget' }),
      request: { url: `**/api/v1/tasks/${encodeURIComponent(world.budget)}/budget`, method: 'POST' },
      leaves: ['route'],
    },
  ];
}

describe('the user\'s work outlives the view that shows it', () => {
  test('text boxes keep what was typed across tabs, tasks, routes and the offline panel', async (ctx) => {
    const console = await openConsole(ctx, 'dark', { hostEnv: DEMO, initScript: USER_WORK_INIT });
    const sweep = await open(console, '#/', true);
    expect(await eachCase(console.page, textCases(sweep.world), (item) => sweepText(sweep, item))).toEqual([]);
    await console.expectClean();
    // Room for a console that fails every case, each after its own wait, to list them all.
  }, 300_000);

  test('an action in flight stays busy wherever it is shown again, and a second press sends nothing', async (ctx) => {
    const console = await openConsole(ctx, 'dark', { hostEnv: DEMO, initScript: USER_WORK_INIT });
    const sweep = await open(console, '#/', true);
    expect(await eachCase(console.page, actionCases(sweep.world), (item) => sweepAction(sweep, item))).toEqual([]);
    await console.expectClean();
  }, 300_000);

  test.for(['dark', 'light'] as const)('a confirmation belongs to its task; the kill switch can always be asked again (%s)', async (theme, ctx) => {
    const console = await openConsole(ctx, theme, { hostEnv: DEMO, initScript: USER_WORK_INIT });
    const { page } = console;
    const { world } = await open(console, '#/');
    const cancels: string[] = [];
    page.on('request', (request) => {
      if (request.method() === 'POST' && request.url().endsWith('/cancel')) cancels.push(request.url());
    });
    const discardDialog = page.getByRole('alertdialog', { name: 'Discard this task?' });
    const askDiscard = async () => {
      await console.go(taskRoute(world.running));
      await workspace(page).getByRole('button', { name: 'Task actions' }).click();
      await page.getByRole('menuitem', { name: 'Discard task…' }).click();
      await discardDialog.waitFor();
    };
    const stopQuestion = page.getByRole('alertdialog', { name: 'Stop every agent and cut sandbox networking?' });

    const failures = await eachCase(page, [
      {
        // The backdrop covers the sidebar: a press on task B only closes the question about A.
        name: 'a press on another task while Discard asks',
        run: async () => {
          await askDiscard();
          await console.shoot('discard-question');
          const taskB = page.getByRole('navigation').first().getByText('Fix the flaky port test').first();
          const box = (await taskB.boundingBox())!;
          await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
          await discardDialog.waitFor({ state: 'detached', timeout: 10_000 });
          expect(await page.evaluate(() => window.location.hash)).toBe(taskRoute(world.running));
        },
      },
      {
        name: 'history back while Discard asks',
        run: async () => {
          await console.go(taskRoute(world.other));
          await askDiscard();
          await page.goBack();
          await discardDialog.waitFor({ state: 'detached', timeout: 10_000 });
          await expect.poll(() => page.url()).toContain(encodeURIComponent(world.other));
        },
      },
      {
        // Slow and then failing, with the console offline meanwhile and the agents screen
        // replaced by the menu's command: afterwards it asks again, and the failure shows.
        name: 'Stop all failing away from its screen',
        run: async () => {
          await console.go('#/agents');
          const held = await holdRoute(page, '**/api/v1/killswitch', 'POST');
          try {
            await page.locator('.view-header').getByRole('button', { name: 'Stop all' }).click();
            await stopQuestion.getByRole('button', { name: 'Stop everything' }).click();
            await expect.poll(() => held.count()).toBe(1);
            await goOfflineAndBack(page);
            await page.evaluate(() => window.dispatchEvent(new CustomEvent('pelkrow:shell-command', { detail: 'toggle-mission-control' })));
            await expect.poll(() => page.evaluate(() => window.location.hash)).not.toBe('#/agents');
          } finally {
            await held.release(true);
          }
          const notice = page.getByRole('region', { name: 'Notifications' }).getByRole('alert').filter({ hasText: HELD_FAILURE });
          await notice.waitFor({ timeout: 10_000 });
          expect(await notice.textContent()).toContain('Stop all failed');
          await console.shoot('failure-notice');
          await page.keyboard.press('Control+Shift+Period');
          await stopQuestion.waitFor({ timeout: 10_000 });
          await stopQuestion.getByRole('button', { name: 'Cancel' }).click();
          await stopQuestion.waitFor({ state: 'detached' });
        },
      },
    ], (step) => step.run());
    expect(failures).toEqual([]);
    expect(cancels, 'nothing discarded').toEqual([]);
    await console.expectClean();
  });

  test("a task's Pause is its own; the new task's checks stay as typed while it is created", async (ctx) => {
    const console = await openConsole(ctx, 'dark', { hostEnv: DEMO, initScript: USER_WORK_INIT });
    const { page } = console;
    const { world } = await open(console, '#/');
    const notices = page.getByRole('region', { name: 'Notifications' }).getByRole('alert');

    const failures = await eachCase(page, [
      {
        // A's Pause is held and then fails: B's Pause is free meanwhile and never shows A's failure.
        name: "another task's Pause and failure",
        run: async () => {
          await console.go(taskRoute(world.running));
          const held = await holdRoute(page, `**/api/v1/tasks/${encodeURIComponent(world.running)}/pause`, 'POST');
          try {
            await workspace(page).getByRole('button', { name: 'Pause', exact: true }).click();
            await expect.poll(() => held.count()).toBe(1);
            await console.go(taskRoute(world.other));
            await expect.poll(() => page.getByRole('heading', { level: 1 }).first().textContent()).toContain('Fix the flaky port test');
            await expect.poll(() => workspace(page).getByRole('button', { name: 'Pause', exact: true }).isEnabled()).toBe(true);
          } finally {
            await held.release(true);
          }
          // The failure is A's: a notice names it while B is shown, and B's workspace has no alert.
          await notices.filter({ hasText: HELD_FAILURE }).waitFor({ timeout: 10_000 });
          expect(await workspace(page).getByRole('alert').count()).toBe(0);
          await console.go(taskRoute(world.running));
          await workspace(page).getByRole('alert').filter({ hasText: HELD_FAILURE }).waitFor({ timeout: 10_000 });
          expect(await notices.count()).toBe(0);
        },
      },
      {
        // The checks box is read-only while the task is being created, and is kept when that fails.
        name: "the new task's checks while it is created",
        run: async () => {
          await console.go('#/');
          const prompt = page.getByRole('textbox', { name: 'Describe a new task' });
          const checks = page.getByRole('textbox', { name: 'Acceptance checks' });
          if ((await checks.count()) === 0) await page.getByRole('button', { name: '+ Checks' }).click();
          await checks.fill('npm test');
          await prompt.fill('Add a favicon');
          const creating = await holdRoute(page, '**/api/v1/tasks', 'POST');
          try {
            await prompt.press('Enter');
            await expect.poll(() => creating.count()).toBe(1);
            await checks.focus();
            await page.keyboard.type(' && npm run lint');
            expect(await checks.inputValue()).toBe('npm test');
          } finally {
            await creating.release(true);
          }
          await page.getByRole('alert').filter({ hasText: HELD_FAILURE }).waitFor({ timeout: 10_000 });
          expect(await checks.inputValue()).toBe('npm test');
          expect(await prompt.inputValue()).toBe('Add a favicon');
        },
      },
    ], (step) => step.run());
    expect(failures).toEqual([]);
    await console.expectClean();
  });

  test('the keyboard: focus stays off the body while busy, the menu keeps its keys, the waiting card is one step away', async (ctx) => {
    const console = await openConsole(ctx, 'dark', { hostEnv: DEMO, initScript: USER_WORK_INIT });
    const { page } = console;
    const { world } = await open(console, '#/');
    const focused = () =>
      page.evaluate(() => {
        const active = document.activeElement;
        return active === null || active === document.body ? 'body' : (active.getAttribute('aria-label') ?? active.className);
      });

    const failures = await eachCase(page, [
      {
        name: 'a letter pressed in the app menu',
        run: async () => {
          await console.go(taskRoute(world.running));
          await page.getByRole('button', { name: 'Menu' }).click();
          await page.getByRole('menu', { name: 'Menu' }).waitFor();
          await page.keyboard.press('j');
          await settle(page);
          expect(await page.evaluate(() => window.location.hash)).toBe(taskRoute(world.running));
          await page.keyboard.press('Escape');
          await page.getByRole('menu', { name: 'Menu' }).waitFor({ state: 'detached' });
        },
      },
      {
        // Pause all held: its button turns disabled, the focus stays near it, and Shift+Tab changes no mode.
        name: 'the focus while Pause all runs',
        run: async () => {
          await console.go('#/agents');
          const pauseAll = page.locator('.view-header').getByRole('button', { name: 'Pause all' });
          const held = await holdRoute(page, '**/api/v1/workers/pause', 'POST');
          try {
            await pauseAll.focus();
            await page.keyboard.press('Enter');
            await expect.poll(() => held.count()).toBe(1);
            await expect.poll(() => pauseAll.isDisabled()).toBe(true);
            await settle(page);
            expect(await focused()).not.toBe('body');
            const statusLine = await page.getByLabel('Status line').textContent();
            await page.keyboard.press('Shift+Tab');
            await settle(page);
            expect(await page.getByLabel('Status line').textContent()).toBe(statusLine);
          } finally {
            await held.release(true);
          }
          await expect.poll(() => pauseAll.isEnabled()).toBe(true);
          await expect.poll(focused).not.toBe('body');
        },
      },
      {
        // Opening a task that waits on the user lands on its waiting card, not on the prompt box.
        name: 'the landing of a task waiting on the user',
        run: async () => {
          await console.go('#/agents');
          await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
          await console.go(taskRoute(world.deliver));
          await expect.poll(() => page.evaluate(() => document.activeElement?.classList.contains('approval-card') ?? false)).toBe(true);
        },
      },
    ], (step) => step.run());
    expect(failures).toEqual([]);
    await console.expectClean();
  });
});
