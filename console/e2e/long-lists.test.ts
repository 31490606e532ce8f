import { type Page } from 'playwright-core';
import { describe, expect, test } from 'vitest';
import { consolePage } from './support/console-page';

// Long lists in headless Chromium through the test host: the stand-in's demo world with 2,000
// more tasks (500 running, 500 queued, 500 waiting for the user). The agents board and the inbox
// hold only what is near the screen, however long the list, while the scroll bar still spans
// every card; the focus stays on its card however far the page scrolls, and Tab walks on through
// the cards that were not yet drawn. The sidebar's sessions likewise.

const openConsole = consolePage('long-lists');
const MANY = { PELKROW_STANDIN_DEMO: '1', PELKROW_STANDIN_DEMO_TASKS: '2000' };
/** Far more than a few screenfuls of cards or entries; far fewer than the list holds. */
const BOUND = 100;

/** The page's scroller on the current screen. */
async function scrollTo(page: Page, fraction: number): Promise<void> {
  await page.evaluate((at) => {
    const scroller = document.querySelector<HTMLElement>('.app__main > .page')!;
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * at;
  }, fraction);
}

/** How many of the selector's elements the page holds, each time asked, for a while. */
async function countsFor(page: Page, selector: string, polls = 12): Promise<number[]> {
  const counts: number[] = [];
  for (let i = 0; i < polls; i++) {
    counts.push(await page.locator(selector).count());
    await page.waitForTimeout(250);
  }
  return counts;
}

/**
 * The elements of the selector that lie further than `margin` px outside the scroller's view;
 * unless `withFocus`, not counting the one that holds the focus (its row stays drawn).
 */
function farFromView(page: Page, selector: string, margin: number, withFocus = false): Promise<number> {
  return page.evaluate(
    ({ selector, margin, withFocus }) => {
      const view = document.querySelector<HTMLElement>('.app__main > .page')!.getBoundingClientRect();
      return Array.from(document.querySelectorAll(selector)).filter((element) => {
        if (!withFocus && element.contains(document.activeElement)) return false;
        const box = element.getBoundingClientRect();
        return box.bottom < view.top - margin || box.top > view.bottom + margin;
      }).length;
    },
    { selector, margin, withFocus },
  );
}

const focusedCard = (page: Page) =>
  page.evaluate(() => {
    const card = document.activeElement?.closest('.agent-card');
    return card === null || card === undefined ? null : card.querySelector('.agent-card__title')?.textContent ?? '';
  });

describe.each(['dark', 'light'] as const)('long lists in the %s theme', (theme) => {
  test('the board and the inbox hold what is near the screen; focus and Tab live through scrolling', { timeout: 180_000 }, async (ctx) => {
    const console = await openConsole(ctx, theme, { hostEnv: MANY });
    const { page } = console;
    await console.go('#/agents');
    const header = page.locator('.view-header__meta');
    await expect.poll(() => header.textContent(), { timeout: 30_000 }).toMatch(/^50\d working · 50\d waiting for you/);
    await page.getByRole('region', { name: 'Named workers' }).waitFor({ timeout: 30_000 });

    // A first visit draws a few screenfuls, and no more while it settles.
    const cards = await countsFor(page, '.agent-card');
    expect(Math.min(...cards)).toBeGreaterThan(0);
    expect(Math.max(...cards), `cards in the page: ${cards.join(' ')}`).toBeLessThan(BOUND);
    expect(await farFromView(page, '.agent-card', 2000)).toBe(0);
    // The space of every card is there: about 1,500 cards in rows of three or four.
    expect(await page.locator('.agent-grid').evaluate((grid) => grid.getBoundingClientRect().height)).toBeGreaterThan(50_000);
    await console.shoot('board-top');

    // Far down the board: other cards, as few, and near the view.
    const firstTitle = await page.locator('.agent-card__title').first().textContent();
    await scrollTo(page, 0.5);
    await expect.poll(() => page.locator('.agent-card__title').first().textContent()).not.toBe(firstTitle);
    await expect.poll(() => farFromView(page, '.agent-card', 2000)).toBe(0);
    expect(await page.locator('.agent-card').count()).toBeLessThan(BOUND);
    await console.shoot('board-middle');

    // The focused card stays in the page, and focused, while the page scrolls far away.
    await scrollTo(page, 0);
    const open = page.locator('.agent-card').first().getByRole('button', { name: /^Open / });
    await open.focus();
    const held = await focusedCard(page);
    expect(held).not.toBeNull();
    const lastTitle = await page.locator('.agent-card__title').last().textContent();
    await scrollTo(page, 0.7);
    await expect.poll(() => page.locator('.agent-card__title').last().textContent()).not.toBe(lastTitle);
    expect(await focusedCard(page)).toBe(held);
    // Far from the view only the focused card's row and the rows beside it, kept in the page.
    const kept = await farFromView(page, '.agent-card', 2000, true);
    const columns = await page.evaluate(() => getComputedStyle(document.querySelector('.agent-grid')!).gridTemplateColumns.split(' ').length);
    expect(kept).toBeGreaterThan(0);
    expect(kept).toBeLessThanOrEqual(3 * columns);

    // Tab from the last card drawn goes on to the next card, not past the board.
    await scrollTo(page, 0);
    await page.locator('.agent-card').last().getByRole('button').last().focus();
    const seen = new Set<string | null>();
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press('Tab');
      const title = await focusedCard(page);
      expect(title, `Tab ${i + 1} left the board: ${await page.evaluate(() => `${document.activeElement?.outerHTML.slice(0, 300)} | cards ${document.querySelectorAll('.agent-card').length} | ${Array.from(document.querySelectorAll('.agent-card__title')).map((e) => e.textContent?.slice(10, 14)).join(',')}`)}`).not.toBeNull();
      seen.add(title);
    }
    expect(seen.size).toBeGreaterThan(2);

    // The inbox: 500 stuck tasks and the demo's approvals, a few screenfuls of them in the page.
    await console.go('#/inbox');
    await expect.poll(() => header.textContent(), { timeout: 30_000 }).toMatch(/^5\d\d need you$/);
    const entries = await countsFor(page, '.inbox__entry', 8);
    expect(Math.min(...entries)).toBeGreaterThan(0);
    expect(Math.max(...entries), `entries in the page: ${entries.join(' ')}`).toBeLessThan(BOUND);
    await console.shoot('inbox-top');
    await scrollTo(page, 1);
    // The end of the list is reached: its last entry is drawn, in view.
    await expect
      .poll(() =>
        page.evaluate(() => {
          const view = document.querySelector<HTMLElement>('.app__main > .page')!.getBoundingClientRect();
          const entries = document.querySelectorAll('.inbox__entry');
          const last = entries[entries.length - 1]?.getBoundingClientRect();
          return last !== undefined && last.bottom <= view.bottom && last.bottom > view.top;
        }),
      )
      .toBe(true);
    // The screen's first card took the focus on arrival: it and the entry beside it stay drawn.
    expect(await farFromView(page, '.inbox__entry', 2000)).toBeLessThanOrEqual(1);
    await console.shoot('inbox-end');

    // The sidebar holds a screenful of its 2,000 sessions, and brings a far one into view when
    // the route opens it.
    const rows = await countsFor(page, '.sessions > li', 4);
    expect(Math.min(...rows)).toBeGreaterThan(0);
    expect(Math.max(...rows), `sidebar rows in the page: ${rows.join(' ')}`).toBeLessThan(BOUND);
    const { body } = await console.api('/api/v1/tasks?limit=5000');
    const ids = (body.tasks as { id: string }[]).map((task) => task.id);
    const drawn = new Set(await page.locator('.session-link').evaluateAll((links) => links.map((link) => link.getAttribute('data-task-id'))));
    const far = ids.filter((id) => !drawn.has(id)).at(-1)!;
    expect(far).toBeDefined();
    await console.go(`#/tasks/${far}`);
    const link = page.locator(`.session-link[data-task-id="${far}"]`);
    await expect.poll(() => link.getAttribute('aria-current')).toBe('true');
    await expect
      .poll(() =>
        link.evaluate((element) => {
          const view = element.closest('.sidebar__sessions')!.getBoundingClientRect();
          const box = element.getBoundingClientRect();
          return box.top >= view.top && box.bottom <= view.bottom;
        }),
      )
      .toBe(true);
    expect(await page.locator('.sessions > li').count()).toBeLessThan(BOUND);
    await page.screenshot({ path: '/tmp/wt37-sidebar-far.png' });

    await console.expectClean();
  });
});
