import fs from 'node:fs';
import path from 'node:path';
import { type Page } from 'playwright-core';
import { expect, type TestContext } from 'vitest';
import { hostedBrowser, OFFLINE_TITLE, pageFetch, type HostedPage, type HostedPageOptions } from './browser';
import { REPO_ROOT, waitFor } from './standin';
import { layoutProblems, unstyledClasses } from './styles';
import { type RunningHost } from './test-host';

export { layoutProblems, unstyledClasses };

// The console as the desktop window shows it, started against the stand-in and online,
// with a screenshot helper that also collects classes no style rule names.

export const SCREENSHOTS = path.join(REPO_ROOT, 'artifacts', 'screenshots');
export const VIEWPORT = { width: 1280, height: 820 };
export type Theme = 'dark' | 'light';

export interface WindowScriptOptions {
  /** Sets the theme only while no appearance is stored, so a test can change it and reload. */
  themeOnce?: boolean;
}

// The desktop window's marker, set before the page's scripts as the window's user script does:
// with it the offline panel offers the start button and notices go to the shell's notifier.
export function windowScript(theme: Theme, extra = '', { themeOnce = false }: WindowScriptOptions = {}) {
  const unlessStored = themeOnce ? `if (localStorage.getItem('pelkrow.appearance') === null) ` : '';
  return `
    window.__PELKROW_SHELL__ = Object.freeze({ kind: 'desktop', version: 'e2e' });
    try { ${unlessStored}localStorage.setItem('pelkrow.appearance', JSON.stringify({ appearance: '${theme}', followSystem: false })); } catch {}
    ${extra}
  `;
}

/** Forms that would let the browser submit them: the page's policy forbids form actions. */
export function formsWithoutNoValidate(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    Array.from(document.forms)
      .filter((form) => !form.noValidate)
      .map((form) => form.getAttribute('aria-label') ?? form.className),
  );
}

/** The address and token of the stand-in the host started. */
export function standinOf(host: RunningHost): { url: string; token: string } {
  const { url } = JSON.parse(fs.readFileSync(path.join(host.home, 'supervisor.json'), 'utf8')) as { url: string };
  return { url, token: fs.readFileSync(path.join(host.home, 'token'), 'utf8').trim() };
}

/** A call to the stand-in's own test controls. */
export async function standinControl(host: RunningHost, method: string, route: string, body?: unknown): Promise<Response> {
  const { url, token } = standinOf(host);
  return fetch(`${url}${route}`, {
    method,
    headers: { authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'content-type': 'application/json' }) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

export interface ConsolePageOptions extends WindowScriptOptions {
  /** Screenshots of the whole page rather than the window's view of it. */
  fullPage?: boolean;
  /** The window's size; the desktop window's default unless given. */
  viewport?: { width: number; height: number };
}

export interface ConsolePage extends HostedPage {
  /** Saves artifacts/screenshots/<prefix><step>.png and notes unstyled classes. */
  shoot(step: string): Promise<void>;
  unstyled: Set<string>;
  /** Forms seen at any screenshot without noValidate. */
  looseForms: Set<string>;
  /** Elements seen at any screenshot whose layout is missing (see layoutProblems). */
  unlaidOut: Set<string>;
}

type Opener = (ctx: TestContext, options?: HostedPageOptions) => Promise<HostedPage>;

/** Opens the console, starts the stand-in from the offline panel and waits until it is online. */
export async function onlineConsole(
  open: Opener,
  ctx: TestContext,
  theme: Theme,
  prefix: string,
  hostEnv: Record<string, string> = {},
  initScript = '',
  pageOptions: ConsolePageOptions = {},
): Promise<ConsolePage> {
  const hosted = await open(ctx, { viewport: pageOptions.viewport ?? VIEWPORT, initScript: windowScript(theme, initScript, pageOptions), hostEnv });
  const { host, page } = hosted;
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  const unstyled = new Set<string>();
  const looseForms = new Set<string>();
  const unlaidOut = new Set<string>();
  const shoot = async (step: string) => {
    for (const name of await unstyledClasses(page)) unstyled.add(name);
    for (const name of await formsWithoutNoValidate(page)) looseForms.add(name);
    for (const problem of await layoutProblems(page)) unlaidOut.add(problem);
    await page.screenshot({ path: path.join(SCREENSHOTS, `${prefix}${step}.png`), fullPage: pageOptions.fullPage });
  };
  expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
  await page.goto(`${host.origin}/`);
  await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
  const start = page.getByRole('button', { name: 'Start Supervisor' });
  await expect.poll(() => start.isEnabled(), { timeout: 10_000 }).toBe(true);
  await start.click();
  await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 30_000 });
  await expect.poll(() => page.getByLabel('Status line').textContent(), { timeout: 10_000 }).toContain('connected');
  return { ...hosted, shoot, unstyled, looseForms, unlaidOut };
}

export type ApiAnswer = { status: number; body: Record<string, unknown> };

export interface GroupPage extends ConsolePage {
  /** Goes to a hash route of the console. */
  go(hash: string): Promise<void>;
  /** Uncaught page errors and unstyled classes met so far: both must stay empty. */
  expectClean(): Promise<void>;
  /** A request to the API from the page, as the console makes it. */
  api(route: string, method?: string, body?: unknown): Promise<ApiAnswer>;
  /** Creates a task in the stand-in's demo repo through the API and returns its id. */
  createTask(prompt: string, extra?: Record<string, unknown>): Promise<string>;
  /** Beats of a task's scripted run (for a stand-in started with PELKROW_STANDIN_STEP_MS=0). */
  advance(taskId: string, beats?: number): Promise<void>;
}

export interface GroupPageOptions extends ConsolePageOptions {
  initScript?: string;
  /** Extra environment of the test host, and so of the stand-in it starts. */
  hostEnv?: Record<string, string>;
}

/** Registers the clean-up and returns the opener of a screen group's pages; call at module level. */
export function consolePage(group: string): (ctx: TestContext, theme: Theme, options?: GroupPageOptions) => Promise<GroupPage> {
  const open = hostedBrowser();
  return async (ctx, theme, options = {}) => {
    const online = await onlineConsole(open, ctx, theme, `${group}-${theme}-`, options.hostEnv, options.initScript, options);
    const { host, page, pageErrors, unstyled, looseForms, unlaidOut } = online;
    // The shell drops the page's own credentials and forwards the call with the Supervisor's token.
    const api = (route: string, method = 'GET', body?: unknown) =>
      pageFetch(page, route, { method, body, headers: { authorization: 'Bearer own-stubs' } });
    return {
      ...online,
      api,
      async createTask(prompt, extra = {}) {
        const created = await api('/api/v1/tasks', 'POST', { prompt, repo: 'standin/demo', ...extra });
        expect(created.status, JSON.stringify(created.body)).toBe(200);
        return created.body.id as string;
      },
      async advance(taskId, beats = 1) {
        for (let i = 0; i < beats; i++) {
          expect((await standinControl(host, 'POST', `/__standin/tasks/${encodeURIComponent(taskId)}/advance`)).status).toBe(200);
        }
      },
      async go(hash) {
        await page.evaluate((next) => {
          window.location.hash = next;
        }, hash);
      },
      async expectClean() {
        expect(pageErrors).toEqual([]);
        expect([...unstyled].sort()).toEqual([]);
        expect([...looseForms].sort(), 'forms the browser would validate').toEqual([]);
        expect([...unlaidOut].sort(), 'elements without the layout they need').toEqual([]);
      },
    };
  };
}

/** The sidebar still answers: the frame outlived whatever the screen met. */
export async function expectFrameAlive(page: Page): Promise<void> {
  await expect.poll(() => page.getByLabel('Status line').isVisible()).toBe(true);
  await expect.poll(() => page.getByRole('navigation').first().isVisible()).toBe(true);
}

type Approval = { id: string; taskId: string; status: string; reason: string | null };

async function approvals(console: Pick<GroupPage, 'api'>): Promise<Approval[]> {
  return (await console.api('/api/v1/approvals')).body.approvals as Approval[];
}

/** The pending approval of a task, once there is one. */
export function pendingApproval(console: Pick<GroupPage, 'api'>, taskId: string): Promise<Approval> {
  return waitFor(
    'the task to ask for approval',
    async () => (await approvals(console)).find((entry) => entry.taskId === taskId && entry.status === 'pending'),
    20_000,
  );
}

export async function approvalStatus(console: Pick<GroupPage, 'api'>, id: string): Promise<Approval> {
  return (await approvals(console)).find((entry) => entry.id === id)!;
}
