import type { Page } from 'playwright-core';

// Classes on the page that no rule of its style sheets names: markup and sheet drifting apart.
// The kit's own classes (pk-) are left out: some of its modifiers name the block's plain look
// on purpose (pk-btn--secondary, pk-dot--neutral), and the look's own tests cover the kit. So
// are highlight.js's token classes (hljs-, and sub-scopes such as function_), which the syntax
// sheet colours only where it cares.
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
      for (const name of Array.from(element.classList)) if (!name.startsWith('pk-') && !name.startsWith('hljs') && !name.endsWith('_')) used.add(name);
    }
    const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    return [...used].filter((name) => !new RegExp(`\\.${escape(name)}(?![\\w-])`).test(all)).sort();
  });
}

// Where layout is missing that the markup needs: sibling elements on one line whose text runs
// together (no space, gap or margin between their boxes and no white space between them in the
// markup: "active1 device"), and single-line text cut mid-word without an ellipsis. A class
// with only a colour passes unstyledClasses; this catches what it leaves out. Code, preformatted
// text and editable text are left alone: their pieces touch on purpose.
export function layoutProblems(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const problems = new Set<string>();
    const name = (element: Element) => {
      const classes = Array.from(element.classList).filter((c) => !c.startsWith('pk-'));
      return `${element.tagName.toLowerCase()}${classes.length > 0 ? `.${classes.join('.')}` : ''}`;
    };
    const visibleText = (element: Element) => {
      const rect = element.getBoundingClientRect();
      return rect.width > 0 && rect.height > 0 && (element.textContent ?? '').trim() !== '' && element.getAttribute('aria-hidden') !== 'true';
    };
    const skip = (element: Element) => element.closest('pre, code, textarea, [contenteditable="true"], .pk-sr-only, svg, .cm-editor, .hljs') !== null;
    for (const parent of Array.from(document.body.querySelectorAll('*'))) {
      if (skip(parent) || parent.children.length < 2) continue;
      const nodes = Array.from(parent.childNodes);
      for (let i = 0; i < nodes.length - 1; i++) {
        const a = nodes[i]!;
        const b = nodes[i + 1]!;
        if (!(a instanceof HTMLElement) || !(b instanceof HTMLElement)) continue;
        if (!visibleText(a) || !visibleText(b) || a.classList.contains('pk-sr-only') || b.classList.contains('pk-sr-only')) continue;
        const ra = a.getBoundingClientRect();
        const rb = b.getBoundingClientRect();
        // Words and badges, not panes: inline pieces, or items no taller than a line or two.
        // Table cells and placed boxes (a chart's bars) meet by design.
        const piece = (element: HTMLElement, rect: DOMRect) => {
          const style = getComputedStyle(element);
          if (style.display.startsWith('table') || style.position === 'absolute' || style.position === 'fixed') return false;
          return style.display.startsWith('inline') || rect.height <= 40;
        };
        if (!piece(a, ra) || !piece(b, rb)) continue;
        // Buttons carry their own padding (a segmented control's meet by design), and text that
        // meets at punctuation reads as one: "Read(src/index.ts)".
        if (a.tagName === 'BUTTON' || b.tagName === 'BUTTON') continue;
        if (/^[([{:;,.!?)\]}]/.test((b.textContent ?? '').trim()) || /[([{/]$/.test((a.textContent ?? '').trim())) continue;
        // A space that ends or starts inline text parts the two as well: "sonnet-5 · effort high".
        const inline = (element: HTMLElement) => getComputedStyle(element).display.startsWith('inline');
        if ((inline(a) && /\s$/.test(a.textContent ?? '')) || (inline(b) && /^\s/.test(b.textContent ?? ''))) continue;
        const sameLine = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top) > Math.min(ra.height, rb.height) / 2;
        if (!sameLine || rb.left < ra.left) continue;
        // What shows is the content: padding or a border on either side parts the two too.
        const inset = (element: HTMLElement, side: 'Left' | 'Right') => {
          const style = getComputedStyle(element);
          return parseFloat(style[`padding${side}`]) + parseFloat(style[`border${side}Width`]);
        };
        if (rb.left + inset(b, 'Left') - (ra.right - inset(a, 'Right')) < 1) problems.add(`${name(parent)}: ${name(a)} touches ${name(b)}`);
      }
    }
    // Text cut at its box's edge with no ellipsis: a clipped single line.
    for (const element of Array.from(document.body.querySelectorAll('*'))) {
      if (skip(element) || !(element instanceof HTMLElement)) continue;
      const style = getComputedStyle(element);
      if (style.whiteSpace !== 'nowrap' || style.overflowX === 'visible' || style.overflowX === 'auto' || style.overflowX === 'scroll') continue;
      if (!(element.scrollWidth > element.clientWidth + 1) || !visibleText(element)) continue;
      // An ellipsis marks only the box's own inline text: not a flex or grid box's items, nor a
      // child laid out as a block (a button is one whatever its display says).
      const box = style.display.includes('flex') || style.display.includes('grid');
      const blockChild = Array.from(element.children).some(
        (child) => child.tagName === 'BUTTON' || getComputedStyle(child).display !== 'inline',
      );
      if (style.textOverflow !== 'ellipsis' || box || blockChild) problems.add(`${name(element)}: text cut without an ellipsis`);
    }
    return [...problems].sort();
  });
}
