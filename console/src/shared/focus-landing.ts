// Where the focus goes when the element that had it is gone: the page must never be left
// with the focus on <body>, where keys reach no control and the page's own keys misread them.

const TABBABLE =
  'a[href], button, input, select, textarea, summary, [tabindex], [contenteditable="true"]';

/** Elements of `root` a Tab press can reach, in document order. */
export function tabbables(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (element) =>
      element.tabIndex >= 0 &&
      !element.matches(':disabled') &&
      !(element instanceof HTMLInputElement && element.type === 'hidden') &&
      element.getClientRects().length > 0,
  );
}

/** The element can take the focus right now. */
export function canFocus(element: Element | null): element is HTMLElement {
  return (
    element instanceof HTMLElement &&
    element.isConnected &&
    !element.matches(':disabled') &&
    (element.tabIndex >= 0 || element.hasAttribute('tabindex')) &&
    element.getClientRects().length > 0
  );
}

/** Nothing in particular has the focus: keys go to the page itself. */
export function focusIsLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement || !active.isConnected;
}

/**
 * The main area's place to start from: an element the screen marks with `data-focus-landing`
 * (the prompt box), else its first-level heading.
 */
export function screenLanding({ orMain = true } = {}): HTMLElement | null {
  const main = document.querySelector('main');
  if (main === null) return null;
  const marked = Array.from(main.querySelectorAll<HTMLElement>('[data-focus-landing]')).find(canFocus);
  if (marked !== undefined) return marked;
  // A screen whose landing is still on its way (a waiting card not drawn yet) asks to be awaited.
  const pending = Array.from(main.querySelectorAll('[data-focus-landing-pending]')).some((element) => element.getClientRects().length > 0);
  if (pending) return orMain ? mainItself(main) : null;
  const heading = screenHeading();
  if (heading !== null || !orMain) return heading;
  // A screen without a heading yet (still loading): the main area itself.
  return mainItself(main);
}

function mainItself(main: HTMLElement): HTMLElement {
  if (!main.hasAttribute('tabindex')) main.tabIndex = -1;
  return main;
}

/** The screen's first-level heading, made focusable from script (not a Tab stop). */
export function screenHeading(): HTMLElement | null {
  // A screen hidden behind the offline panel keeps its heading: only a drawn one counts.
  const drawn = (selector: string) =>
    Array.from(document.querySelectorAll<HTMLElement>(selector)).find((element) => element.getClientRects().length > 0);
  const heading = drawn('main h1') ?? drawn('main h2');
  if (heading === undefined) return null;
  if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1;
  return heading;
}

/** Puts the focus on the screen's landing; true when there was one. */
export function landFocus(): boolean {
  const target = screenLanding();
  if (target === null) return false;
  target.focus();
  return true;
}
