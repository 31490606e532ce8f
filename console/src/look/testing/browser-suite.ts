// One Chromium and one bundled test page for a suite of browser tests, a fresh page per case
// on an origin of its own, and a case fails on any error the page throws.
import type { Browser, Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect } from 'vitest';
import { bundlePage, type BuiltPage } from './browser-page';
import { launchChromium } from './chromium';

export interface BrowserSuite {
  /** The bundled entry: its script and style sheet. */
  built(): BuiltPage;
  /** A new page showing an empty root at `origin`, closed after the case. */
  newPage(origin: string): Promise<Page>;
}

/** Registers the suite's hooks; call inside its describe. */
export function browserSuite(entry: string): BrowserSuite {
  let browser: Browser | undefined;
  let built: BuiltPage | undefined;
  let page: Page | undefined;
  const pageErrors: string[] = [];

  beforeAll(async () => {
    built = await bundlePage(entry);
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
  });

  afterEach(async () => {
    await page?.close();
    page = undefined;
    expect(pageErrors.splice(0)).toEqual([]);
  });

  return {
    built: () => built!,
    async newPage(origin) {
      page = await browser!.newPage();
      page.on('pageerror', (e) => pageErrors.push(e.message));
      await page.route(origin, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><div id="root"></div>' }));
      await page.goto(origin);
      return page;
    },
  };
}
