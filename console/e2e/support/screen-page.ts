import fs from 'node:fs';
import path from 'node:path';
import { expect, type TestContext } from 'vitest';
import type { Page } from 'playwright-core';
import { hostedBrowser, OFFLINE_TITLE, type HostedPage } from './browser';
import { REPO_ROOT } from './standin';

// A screen in the desktop window's page, online with the stand-in started through the shell,
// in one theme; each step leaves a screenshot for a look by eye.

export const SCREENSHOTS = path.join(REPO_ROOT, 'artifacts', 'screenshots');
export const VIEWPORT = { width: 1280, height: 900 };
export type Theme = 'dark' | 'light';

/**
 * The desktop window's marker, set before the page's scripts as the window's user script does:
 * with it the offline panel offers the start button and notices go to the shell's notifier.
 * The theme is set only on a first load, so a test can change it and reload.
 */
export function desktopScript(theme: Theme): string {
  return `
    window.__PELKROW_SHELL__ = Object.freeze({ kind: 'desktop', version: 'e2e' });
    try {
      if (localStorage.getItem('pelkrow.appearance') === null) {
        localStorage.setItem('pelkrow.appearance', JSON.stringify({ appearance: '${theme}', followSystem: false }));
      }
    } catch {}
  `;
}

/** Classes on the page that no rule of its style sheets names (the kit's pk- classes aside). */
export function unstyledClasses(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const selectors: string[] = [];
    const walk = (rules: CSSRuleList) => {
      for (const rule of Array.from(rules)) {
        if (rule instanceof CSSStyleRule) selectors.push(rule.selectorText);
        if ('cssRules' in rule && (rule as CSSGroupingRule).cssRules) walk((rule as CSSGroupingRule).cssRules);
      }
    };
    for (const sheet of Array.from(document.styleSheets)) walk(sheet.cssRules);
    const all = selectors.join('\n');
    const used = new Set<string>();
    for (const element of Array.from(document.querySelectorAll('[class]'))) {
      for (const name of Array.from(element.classList)) if (!name.startsWith('pk-')) used.add(name);
    }
    const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    return [...used].filter((name) => !new RegExp(`\\.${escape(name)}(?![\\w-])`).test(all)).sort();
  });
}

/** Forms that would let the browser submit them: the page's policy forbids form actions. */
export function formsWithoutNoValidate(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    Array.from(document.forms)
      .filter((form) => !form.noValidate)
      .map((form) => form.getAttribute('aria-label') ?? form.className),
  );
}

export interface ScreenPage extends HostedPage {
  shoot(step: string): Promise<void>;
  unstyled: Set<string>;
  /** Forms seen at any screenshot without noValidate. */
  looseForms: Set<string>;
  go(hash: string): Promise<void>;
}

/** Registers the clean-up; the opener starts the host, opens the console and starts the Supervisor. */
export function screenPages(group: string): (ctx: TestContext, theme: Theme) => Promise<ScreenPage> {
  const open = hostedBrowser();
  return async (ctx, theme) => {
    const hosted = await open(ctx, { viewport: VIEWPORT, initScript: desktopScript(theme) });
    const { host, page } = hosted;
    fs.mkdirSync(SCREENSHOTS, { recursive: true });
    const unstyled = new Set<string>();
    const looseForms = new Set<string>();
    expect((await page.goto(host.sessionLink))?.ok(), host.output()).toBe(true);
    await page.goto(`${host.origin}/`);
    await page.getByText(OFFLINE_TITLE).first().waitFor({ timeout: 20_000 });
    const start = page.getByRole('button', { name: 'Start Supervisor' });
    await expect.poll(() => start.isEnabled(), { timeout: 10_000 }).toBe(true);
    await start.click();
    await page.getByText(OFFLINE_TITLE).first().waitFor({ state: 'detached', timeout: 30_000 });
    await expect.poll(() => page.getByLabel('Status line').textContent(), { timeout: 10_000 }).toContain('connected');
    return {
      ...hosted,
      unstyled,
      looseForms,
      async shoot(step) {
        for (const name of await unstyledClasses(page)) unstyled.add(name);
        for (const name of await formsWithoutNoValidate(page)) looseForms.add(name);
        await page.screenshot({ path: path.join(SCREENSHOTS, `${group}-${theme}-${step}.png`), fullPage: true });
      },
      async go(hash) {
        await page.evaluate((target) => {
          window.location.hash = target;
        }, hash);
      },
    };
  };
}
