import type { Locator, Page, Route } from 'playwright-core';
import { expect } from 'vitest';
import { OFFLINE_TITLE } from './browser';
import { settle } from './held-requests';
import type { GroupPage } from './console-page';

// The sweep of the user's work: for every text box that holds what the user typed, type, leave
// (another tab, another task, another route, offline and back), come back and find the text; for
// every action, hold its request, leave, come back, find it busy and see a second press send
// nothing. Screens describe their places as tables of cases; the runners below do the rest.

/** Ways of leaving a place and coming back to it. */
export type Leave = 'tab' | 'task' | 'route' | 'offline';

/** Passed as the page's init script: lets a test drop the event stream (see goOfflineAndBack). */
export const USER_WORK_INIT = `
  (() => {
    const Native = window.WebSocket;
    const open = new Set();
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        open.add(this);
        this.addEventListener('close', () => open.delete(this));
      }
    };
    window.__pelkrowDropStream = () => { for (const socket of open) socket.close(); };
  })();
`;

export interface Place {
  /** A short name for messages. */
  name: string;
  /** The hash route of the place. */
  route: string;
  /** Steps after the route has drawn to reach the control (open a tab, pick a file); run again on every return. */
  reach?: (page: Page) => Promise<void>;
  /** For the leave "tab": goes to another tab of the same screen (coming back is `reach`). */
  otherTab?: (page: Page) => Promise<void>;
  /** The ways of leaving this place that the case goes through. */
  leaves: readonly Leave[];
}

export interface TextCase extends Place {
  /** The text box. */
  box: (page: Page) => Locator;
  /** The text typed; by default two lines naming the case. */
  text?: string;
  /** An input of one line: the default text is one line. */
  singleLine?: boolean;
}

export interface ActionCase extends Place {
  /** The control that starts the action. */
  button: (page: Page) => Locator;
  /** What a press is (a click, then a confirmation...); the default clicks `button`. */
  press?: (page: Page) => Promise<void>;
  /** The request the action sends: held until the case ends. */
  request: { url: string | RegExp; method: string };
  /** Whether the place shows the action as running; the default: the button is disabled. */
  busy?: (page: Page) => Promise<boolean>;
  /** Where the held request's failure shows, once it is let go with an error. */
  failure?: (page: Page) => Locator;
}

export interface Sweep {
  console: GroupPage;
  /** A hash route of another task (the leave "task"). */
  otherTask: string;
  /** A hash route of another screen (the leave "route"); the agents screen unless given. */
  otherRoute?: string;
}

/** The message a held request fails with. */
export const HELD_FAILURE = 'The held request failed';

/** Goes to a place and waits until the page has drawn it. */
export async function open(sweep: Sweep, place: Place): Promise<void> {
  const { page } = sweep.console;
  if ((await page.evaluate(() => window.location.hash)) !== place.route) await sweep.console.go(place.route);
  await settle(page);
  await place.reach?.(page);
}

/**
 * Takes the console offline as a Supervisor restart does (health answers 503, the event stream
 * drops), waits for the offline panel, then lets it come back and waits until it is online.
 * Needs USER_WORK_INIT as the page's init script.
 */
export async function goOfflineAndBack(page: Page): Promise<void> {
  const down = (route: Route) =>
    route.fulfill({ status: 503, contentType: 'application/json', body: JSON.stringify({ error: 'supervisor_unavailable', message: 'restarting' }) });
  await page.route('**/api/v1/health', down);
  await page.evaluate(() => (window as unknown as { __pelkrowDropStream: () => void }).__pelkrowDropStream());
  await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
  await page.unroute('**/api/v1/health', down);
  // The console may retry on its own first: then the button is gone before the click.
  await page
    .getByRole('button', { name: 'Retry now' })
    .first()
    .click({ timeout: 5_000 })
    .catch(() => undefined);
  await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 20_000 });
  await expect.poll(() => page.getByLabel('Status line').textContent(), { timeout: 20_000 }).toContain('connected');
}

/** Leaves the place one way and comes back to it. */
export async function leaveAndReturn(sweep: Sweep, place: Place, leave: Leave): Promise<void> {
  const { page } = sweep.console;
  switch (leave) {
    case 'tab':
      if (place.otherTab === undefined) throw new Error(`${place.name}: the leave "tab" needs otherTab`);
      await place.otherTab(page);
      await settle(page);
      break;
    case 'task':
      await sweep.console.go(sweep.otherTask);
      await settle(page);
      break;
    case 'route':
      await sweep.console.go(sweep.otherRoute ?? '#/agents');
      await settle(page);
      break;
    case 'offline':
      await goOfflineAndBack(page);
      break;
  }
  await open(sweep, place);
}

/** Types into the box, leaves each way the case names, and finds the text again every time. */
export async function sweepText(sweep: Sweep, item: TextCase): Promise<void> {
  const { page } = sweep.console;
  await open(sweep, item);
  const text = item.text ?? (item.singleLine ? `Kept by ${item.name}` : `Kept by ${item.name}\nsecond line`);
  const box = item.box(page);
  await box.fill(text);
  for (const leave of item.leaves) {
    await leaveAndReturn(sweep, item, leave);
    await expect.poll(() => item.box(page).inputValue(), { message: `${item.name} after leaving by ${leave}` }).toBe(text);
  }
  await item.box(page).fill('');
}

/** Holds a route's requests until released, noting each one; a release answers with an error or lets them through. */
export async function holdRoute(page: Page, url: string | RegExp, method: string) {
  let count = 0;
  let release: (fail: boolean) => void = () => {};
  const gate = new Promise<boolean>((resolve) => (release = resolve));
  const answered: Promise<void>[] = [];
  const answer = async (route: Route) => {
    const fail = await gate;
    if (fail) {
      await route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'held', message: HELD_FAILURE }) });
    } else {
      await route.continue();
    }
  };
  const handler = (route: Route) => {
    if (route.request().method() !== method) return route.fallback();
    count += 1;
    const done = answer(route);
    answered.push(done);
    return done;
  };
  await page.route(url, handler);
  return {
    count: () => count,
    /** Answers every held request (with an error, or as the Supervisor does) and stops holding. */
    release: async (fail: boolean) => {
      release(fail);
      await Promise.all(answered);
      await page.unroute(url, handler);
    },
  };
}

async function shownBusy(page: Page, item: ActionCase): Promise<boolean> {
  if (item.busy !== undefined) return item.busy(page);
  return item.button(page).isDisabled();
}

/** A press that sends nothing when the control is disabled, as a user's would. */
async function pressAgain(page: Page, item: ActionCase): Promise<void> {
  const button = item.button(page);
  if ((await button.count()) === 0 || (await button.isDisabled())) return;
  if (item.press !== undefined) await item.press(page);
  else await button.click();
}

/**
 * Presses the action with its request held, leaves each way the case names, comes back and finds
 * it busy, presses again and sees nothing more sent; then fails the request and finds the failure
 * (in the place, or in the frame's notice).
 */
export async function sweepAction(sweep: Sweep, item: ActionCase): Promise<void> {
  const { page } = sweep.console;
  await open(sweep, item);
  const held = await holdRoute(page, item.request.url, item.request.method);
  try {
    if (item.press !== undefined) await item.press(page);
    else await item.button(page).click();
    await expect.poll(() => held.count(), { message: `${item.name}: its request` }).toBe(1);
    for (const leave of item.leaves) {
      await leaveAndReturn(sweep, item, leave);
      await expect.poll(() => shownBusy(page, item), { message: `${item.name} busy after leaving by ${leave}` }).toBe(true);
      await pressAgain(page, item);
      await settle(page);
      expect(held.count(), `${item.name}: a second press after leaving by ${leave}`).toBe(1);
    }
  } finally {
    await held.release(true);
  }
  const failure = item.failure?.(page) ?? page.getByRole('alert').filter({ hasText: HELD_FAILURE });
  await expect.poll(() => failure.first().isVisible(), { message: `${item.name}: its failure shown` }).toBe(true);
  await expect.poll(() => shownBusy(page, item), { message: `${item.name}: no longer busy` }).toBe(false);
}

/** Reloads the console and waits until it is online again: a failed case leaves nothing behind. */
export async function recover(page: Page): Promise<void> {
  await page.unrouteAll({ behavior: 'ignoreErrors' });
  await page.reload();
  await expect.poll(() => page.getByLabel('Status line').textContent(), { timeout: 30_000 }).toContain('connected');
}

/**
 * Runs every case, each on its own: one that fails is noted and the console reloaded, and the
 * next still runs. Returns the failures, one line each, for one assertion at the end: a run on a
 * console with several faults names every one of them.
 */
export async function eachCase<T extends { name: string }>(page: Page, cases: readonly T[], run: (item: T) => Promise<void>): Promise<string[]> {
  const failures: string[] = [];
  for (const item of cases) {
    try {
      await run(item);
    } catch (error) {
      failures.push(`${item.name}: ${(error instanceof Error ? error.message : String(error)).split('\n')[0]}`);
      await recover(page);
    }
  }
  return failures;
}
