import { type Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import path from 'node:path';
import { consolePage, SCREENSHOTS, type GroupPage } from './support/console-page';

// Every screen on the stand-in's hostile world, where each text meant for display is longer than
// the console shows at once and carries direction controls and markup: no raw control in the
// visible text, the tooltips or the accessible names; no text node longer than the first bound
// (the rest waits behind "Show all"); and no payload ever ran. Screens are visited by a few pages
// of one browser at once, so the sweep costs little more than its slowest screens.

const open = consolePage('hostile');
const HOSTILE = { PELKROW_STANDIN_DEMO: '1', PELKROW_STANDIN_HOSTILE: '1' };
/** The console's first bound of outside text (its head). */
const BOUND = 4000;
const PAGES = 3;

type Route = [name: string, hash: string, ready: string];

interface Problem {
  kind: string;
  where: string;
  sample: string;
}

/** Runs in the page: what it shows that breaks the rule. */
function scan(bound: number): Problem[] {
  const control = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/;
  const escape = (text: string) =>
    text.replace(/[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g, (c) => `<U+${c.codePointAt(0)!.toString(16).toUpperCase()}>`);
  const describe = (element: Element) => {
    const label = element.getAttribute('aria-label');
    const classes = typeof element.className === 'string' && element.className !== '' ? `.${element.className.split(/\s+/).join('.')}` : '';
    const owner = element.closest('[class]');
    return `${element.tagName.toLowerCase()}${classes}${label === null ? '' : `[aria-label]`} in ${owner?.className ?? '?'}`.slice(0, 160);
  };
  const problems: Problem[] = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const parent = node.parentElement;
    const text = node.nodeValue ?? '';
    if (parent === null || text.trim() === '' || parent.closest('script, style, textarea') !== null) continue;
    if (!parent.checkVisibility()) continue;
    if (control.test(text)) problems.push({ kind: 'raw control in text', where: describe(parent), sample: escape(text).slice(0, 80) });
    if (text.length > bound) problems.push({ kind: `text node of ${text.length} characters`, where: describe(parent), sample: text.slice(0, 60) });
  }
  const names = ['title', 'aria-label', 'alt', 'placeholder', 'aria-description', 'aria-valuetext', 'aria-roledescription', 'label'];
  for (const element of Array.from(document.body.querySelectorAll('*'))) {
    for (const name of names) {
      const value = element.getAttribute(name);
      if (value === null) continue;
      if (control.test(value)) problems.push({ kind: `raw control in ${name}`, where: describe(element), sample: escape(value).slice(0, 80) });
      if (value.length > bound) problems.push({ kind: `${name} of ${value.length} characters`, where: describe(element), sample: value.slice(0, 60) });
    }
  }
  if ((window as unknown as Record<string, unknown>).__pelkrowHostileRan !== undefined) {
    problems.push({ kind: 'a payload ran', where: location.hash, sample: '' });
  }
  return problems;
}

/** The computed accessible names and texts of the page, as a screen reader meets them. */
async function accessibleTreeProblems(page: Page): Promise<Problem[]> {
  const tree = await page.locator('body').ariaSnapshot({ timeout: 60_000 });
  return tree
    .split('\n')
    .filter((line) => /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/.test(line))
    .map((line) => ({ kind: 'raw control in the accessible tree', where: line.trim().split(/[ :]/)[1] ?? '?', sample: line.trim().slice(0, 80) }));
}

async function visit(screen: GroupPage, page: Page, [name, hash, ready]: Route, shot: string | null): Promise<Problem[]> {
  await page.goto(`${screen.host.origin}/${hash}`);
  await page.locator(ready).first().waitFor({ timeout: 60_000 });
  await expect.poll(() => page.locator('main .pk-spinner').count(), { timeout: 30_000 }).toBe(0);
  // A screen whose data comes in more than one answer: its text settles before it is read.
  let before = -1;
  await expect
    .poll(
      async () => {
        const now = await page.evaluate(() => document.body.textContent?.length ?? 0);
        const settled = now === before;
        before = now;
        return settled;
      },
      { timeout: 30_000, interval: 500 },
    )
    .toBe(true);
  if (shot !== null) await page.screenshot({ path: path.join(SCREENSHOTS, `${shot}${name}.png`) });
  const found = [...(await page.evaluate(scan, BOUND)), ...(await accessibleTreeProblems(page))];
  return found.map((problem) => ({ ...problem, where: `${name}: ${problem.where}` }));
}

async function routesOf(screen: GroupPage): Promise<Route[]> {
  const pending = (await screen.api('/api/v1/approvals?status=pending')).body.approvals as { action: string; taskId: string }[];
  const deliver = encodeURIComponent(pending.find((a) => a.action === 'deliver_branch')!.taskId);
  const plan = encodeURIComponent(pending.find((a) => a.action === 'approve_plan')!.taskId);
  const tasks = (await screen.api('/api/v1/tasks')).body.tasks as { id: string; state: string }[];
  const running = encodeURIComponent(tasks.find((t) => t.state === 'in_progress')!.id);
  const failed = encodeURIComponent(tasks.find((t) => t.state === 'failed')!.id);
  const tickets = (await screen.api('/api/v1/tickets')).body.tickets as { id: string }[];
  const automations = (await screen.api('/api/v1/automations')).body.automations as { name: string }[];
  return [
    ['home', '#/', 'main textarea'],
    ['task', `#/tasks/${deliver}`, '.approval-card'],
    ['plan-task', `#/tasks/${plan}`, '.approval-card'],
    ['running-task', `#/tasks/${running}`, 'main [role=log]'],
    ['failed-task', `#/tasks/${failed}`, 'main [role=log]'],
    ['agents', '#/agents', '.agent-card'],
    ['inbox', '#/inbox', 'main h1'],
    ['review', `#/review?task=${deliver}`, 'main h1'],
    ['models', '#/models', 'main h1'],
    ['usage', '#/usage', 'main h1'],
    ['guests', '#/guests', 'main h1'],
    ['automations', '#/automations', 'main h1'],
    ['automation', `#/automations/${encodeURIComponent(automations[0]!.name)}`, 'main h1'],
    ['ship', '#/ship', 'main h1'],
    ['tickets', '#/tickets', 'main h1'],
    ['ticket', `#/tickets/${encodeURIComponent(tickets[0]!.id)}`, 'main h1'],
    ['settings', '#/settings', 'main h1'],
    ...['workers', 'extensions', 'elsewhere', 'claude', 'accounts', 'routing', 'approvals', 'compat'].map(
      (section): Route => [`settings-${section}`, `#/settings/${section}`, 'main h1'],
    ),
    ['appearance', '#/appearance', 'main h1'],
    ['setup', '#/setup', 'main h1'],
    ['code', '#/code/standin%2Fdemo/src/index.ts', '.codeview'],
  ];
}

describe.each(['dark', 'light'] as const)('hostile text in the %s theme', (theme) => {
  test('every screen shows outside text bounded, with its direction controls visible, and runs none of it', { timeout: 600_000 }, async (ctx) => {
    const screen = await open(ctx, theme, { hostEnv: HOSTILE });
    const routes = await routesOf(screen);
    // Both themes look at a few screens; the dark one sweeps them all.
    const shots = new Set(['task', 'review', 'inbox', 'agents', 'tickets', 'ticket', 'automation', 'guests', 'settings-workers']);
    const swept = theme === 'dark' ? routes : routes.filter(([name]) => shots.has(name));
    const pages = [screen.page, ...(await Promise.all(Array.from({ length: PAGES - 1 }, () => screen.context.newPage())))];
    for (const page of pages.slice(1)) page.on('pageerror', (error) => screen.pageErrors.push(error.message));
    const problems: Problem[] = [];
    let next = 0;
    await Promise.all(
      pages.map(async (page) => {
        while (next < swept.length) {
          const route = swept[next++]!;
          problems.push(...(await visit(screen, page, route, shots.has(route[0]) ? `hostile-${theme}-` : null)));
        }
      }),
    );
    // One line per kind of fault and place, with how often it was met.
    const counted = new Map<string, number>();
    for (const { kind, where, sample } of problems) {
      const key = `${kind} — ${where} — ${sample}`;
      counted.set(key, (counted.get(key) ?? 0) + 1);
    }
    expect([...counted].map(([key, count]) => `${count}× ${key}`).sort()).toEqual([]);
    await screen.expectClean();
  });
});
