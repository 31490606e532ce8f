import fs from 'node:fs';
import { chromium, type BrowserContext, type Page, type Response } from 'playwright-core';
import { afterEach, expect, type TestContext } from 'vitest';
import { CHROMIUM, CHROMIUM_FLAGS } from '../../src/look/testing/chromium';
import { tempDir } from './standin';
import { startTestHost, TEST_HOST, type RunningHost } from './test-host';

// The console in Debian's headless Chromium behind the shell's test host, with a fresh
// profile per test; everything a test opens is closed after it. A test fails when any page
// it opened asked the Supervisor for a route it does not serve: the console calls a route the
// stand-in lacks, and the screen shows an error no other check would notice.

export const OFFLINE_TITLE = 'The Supervisor is not running';

export interface HostedPage {
  host: RunningHost;
  context: BrowserContext;
  page: Page;
  /** Messages of uncaught errors on the page. */
  pageErrors: string[];
}

export interface HostedPageOptions {
  viewport?: { width: number; height: number };
  /** Runs before the page's own scripts on every load. */
  initScript?: string;
  /** Extra environment of the test host, and so of the Supervisor it starts. */
  hostEnv?: Record<string, string>;
}

/** The stand-in's answer to a request that no route of its API serves (its serve.js). */
export const NO_ROUTE = /^No route for /;

/** The request behind an answer of the "No route" kind, or nothing. */
export async function noRouteAnswer(response: Response): Promise<string | undefined> {
  if (response.status() !== 404 || !new URL(response.url()).pathname.startsWith('/api/v1/')) return undefined;
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch {
    return undefined;
  }
  const message = (body as { message?: unknown } | null)?.message;
  return typeof message === 'string' && NO_ROUTE.test(message) ? message : undefined;
}

/** Registers the clean-up and returns the opener; call at module level. */
export function hostedBrowser(): (ctx: TestContext, options?: HostedPageOptions) => Promise<HostedPage> {
  let host: RunningHost | undefined;
  let context: BrowserContext | undefined;
  let profile: string | undefined;
  let checks: Promise<string | undefined>[] = [];

  afterEach(async () => {
    const unserved = (await Promise.all(checks)).filter((message) => message !== undefined);
    checks = [];
    // Route handlers still answering a request (a poll in flight) are let go first: their
    // errors after the close would otherwise reach the run as unhandled rejections.
    for (const page of context?.pages() ?? []) await page.unrouteAll({ behavior: 'ignoreErrors' });
    await context?.unrouteAll({ behavior: 'ignoreErrors' });
    await context?.close();
    await host?.stop();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
    context = host = profile = undefined;
    expect(unserved, 'the page asked for routes the Supervisor does not serve').toEqual([]);
  });

  return async (ctx, options = {}) => {
    if (!fs.existsSync(TEST_HOST)) {
      const note = `SKIPPED: the test host is not built (${TEST_HOST}); run cmake --build --preset default`;
      console.warn(note);
      ctx.skip(note);
    }
    expect(fs.existsSync(CHROMIUM), `${CHROMIUM} is required`).toBe(true);

    host = await startTestHost(options.hostEnv);
    profile = tempDir('pelkrow-e2e-profile-');
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      args: CHROMIUM_FLAGS,
      ...(options.viewport ? { viewport: options.viewport } : {}),
    });
    // Every page of the context, pop-ups included; a body that can no longer be read counts as served.
    context.on('response', (response) => checks.push(noRouteAnswer(response).catch(() => undefined)));
    if (options.initScript) await context.addInitScript(options.initScript);
    const page = context.pages()[0] ?? (await context.newPage());
    const pageErrors: string[] = [];
    page.on('pageerror', (error) => pageErrors.push(error.message));
    return { host, context, page, pageErrors };
  };
}

/** A JSON request made from the page, as the console makes it. */
export function pageFetch(
  page: Page,
  route: string,
  init: { method: string; body?: unknown; headers?: Record<string, string> },
): Promise<{ status: number; body: Record<string, unknown> }> {
  return page.evaluate(
    async ({ route, method, body, extra }) => {
      const headers: Record<string, string> = { ...extra };
      if (body !== undefined) headers['content-type'] = 'application/json';
      const response = await fetch(route, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      return { status: response.status, body: (await response.json()) as Record<string, unknown> };
    },
    { route, method: init.method, body: init.body, extra: init.headers ?? {} },
  );
}
