import { createRequire } from 'node:module';
import fs from 'node:fs';
import { type Page } from 'playwright-core';
import { expect } from 'vitest';

// axe-core run inside the page once a screen has settled: the WCAG 2 A/AA rules, failing on
// any serious or critical violation, and on the structural rules a keyboard and screen-reader
// user leans on (headings in order, one first-level heading, landmarks told apart).

const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const WCAG_TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const STRUCTURE_RULES = ['heading-order', 'page-has-heading-one', 'landmark-unique'];

export interface Violation {
  rule: string;
  impact: string | null;
  help: string;
  nodes: string[];
}

/** The violations axe finds on the page as it is now, worst first. */
export async function accessibilityViolations(page: Page): Promise<Violation[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(AXE_SOURCE);
  return page.evaluate(
    async ({ tags, rules }) => {
      const axe = (window as unknown as { axe: typeof import('axe-core') }).axe;
      const wcag = await axe.run(document, { runOnly: { type: 'tag', values: tags }, resultTypes: ['violations'] });
      const structure = await axe.run(document, { runOnly: { type: 'rule', values: rules }, resultTypes: ['violations'] });
      return [...wcag.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical'), ...structure.violations].map((v) => ({
        rule: v.id,
        impact: v.impact ?? null,
        help: v.help,
        nodes: v.nodes.slice(0, 6).map((node) => `${node.target.join(' ')}: ${node.failureSummary ?? ''}`.slice(0, 300)),
      }));
    },
    { tags: WCAG_TAGS, rules: STRUCTURE_RULES },
  );
}

/** Fails with the rules and the elements when the page has a violation that counts. */
export async function expectAccessible(page: Page, where: string): Promise<void> {
  const found = await accessibilityViolations(page);
  expect(found, `accessibility of ${where}:\n${JSON.stringify(found, null, 2)}`).toEqual([]);
}

/**
 * Presses Tab `presses` times from where the focus is and names every stop that shows no focus
 * ring: a 2 px outline on the element or on one of its two nearest ancestors (a box that rings
 * the text area inside it).
 */
export async function stopsWithoutRing(page: Page, presses: number): Promise<string[]> {
  const missing: string[] = [];
  for (let i = 0; i < presses; i++) {
    await page.keyboard.press('Tab');
    const found = await page.evaluate(() => {
      const element = document.activeElement;
      if (element === null || element === document.body) return null;
      const ringed = (node: Element) => {
        const style = getComputedStyle(node);
        return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
      };
      let node: Element | null = element;
      for (let level = 0; node !== null && level < 3; level++, node = node.parentElement) if (ringed(node)) return null;
      const name = element.getAttribute('aria-label') ?? element.textContent?.trim().slice(0, 40) ?? '';
      return `${element.tagName.toLowerCase()}.${element.className} "${name}"`;
    });
    if (found !== null && !missing.includes(found)) missing.push(found);
  }
  return missing;
}
