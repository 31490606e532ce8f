import { type Page } from 'playwright-core';

// Classes on the page that no rule of its style sheets names: markup and sheet drifting apart.
// The kit's own classes (pk-) are left out: some of its modifiers name the block's plain look
// on purpose (pk-btn--secondary, pk-dot--neutral), and the look's own tests cover the kit.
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
