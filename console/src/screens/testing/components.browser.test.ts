// The diff view, the tab strip and the approval card in a real browser: keys, focus, storage
// that refuses, and what each sends to the store.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { approvalFixture } from '../../records/test-fixtures/tasks';
import type { Approval } from '../../records';
import { CHROMIUM } from '../../look/testing/chromium';
import { browserSuite } from '../../look/testing/browser-suite';
import { GIT_DIFF } from '../review/diff/testing/fixture';
import { composingEnterTaken, NOT_TAKEN } from '../../shared/testing/composition';

const approval = (extra: Partial<Approval> = {}): Approval => ({
  ...(approvalFixture as unknown as Approval),
  summary: 'Deliver branch pk/t1',
  ...extra,
});

describe.skipIf(!existsSync(CHROMIUM))('screen components in Chromium', () => {
  const suite = browserSuite(fileURLToPath(new URL('./components-page.tsx', import.meta.url)));
  let page: Page;

  // A fresh page; `denyStorage` makes every use of local storage throw, as a page denied it does.
  async function open(denyStorage = false) {
    page = await suite.newPage('http://components.test/');
    if (denyStorage) {
      await page.evaluate(() =>
        Object.defineProperty(window, 'localStorage', {
          get() {
            throw new DOMException('The page may not use storage', 'SecurityError');
          },
        }),
      );
    }
    const built = suite.built();
    if (built.css !== '') await page.addStyleTag({ content: built.css });
    await page.addScriptTag({ content: built.script });
  }

  const pressed = () => page.locator('[aria-label="Diff layout"] [aria-pressed="true"]').textContent();

  it('keeps the chosen layout in storage, and in the view when storage refuses', async () => {
    await open();
    await page.evaluate((text) => window.componentsPage!.mountDiff(text), GIT_DIFF);
    expect(await pressed()).toBe('Unified');
    await page.getByRole('button', { name: 'Side by side' }).click();
    expect(await page.locator('table.diff__table--split').count()).toBeGreaterThan(0);
    expect(await page.evaluate(() => localStorage.getItem('pelkrow.diffLayout'))).toBe('split');
    await page.evaluate((text) => window.componentsPage!.mountDiff(text), GIT_DIFF);
    expect(await pressed()).toBe('Side by side');
    await page.close();

    await open(true);
    await page.evaluate((text) => window.componentsPage!.mountDiff(text), GIT_DIFF);
    expect(await pressed()).toBe('Unified');
    await page.getByRole('button', { name: 'Side by side' }).click();
    expect(await pressed()).toBe('Side by side');
    expect(await page.locator('table.diff__table--unified').count()).toBe(0);
    // Folding a file still works, and the fold is per file.
    const head = page.getByRole('button', { name: /^src\/app\.ts/ });
    await head.click();
    expect(await head.getAttribute('aria-expanded')).toBe('false');
  });

  it('moves through tabs with the arrow keys, Home and End, wrapping around', async () => {
    await open();
    await page.evaluate(() => window.componentsPage!.mountTabs());
    await page.getByRole('tab', { name: 'Beta' }).focus();
    const selected = async () => [await page.locator('[role="tab"][aria-selected="true"]').textContent(), await page.evaluate(() => document.activeElement?.textContent)];
    for (const [key, tab] of [
      ['ArrowRight', 'Gamma'],
      ['ArrowRight', 'Alpha'],
      ['ArrowLeft', 'Gamma'],
      ['Home', 'Alpha'],
      ['End', 'Gamma'],
    ]) {
      await page.keyboard.press(key!);
      expect(await selected(), key).toEqual([tab, tab]);
    }
    expect(await page.locator('#panel').textContent()).toBe('c');
  });

  it('approves from the focused card with Enter, and shows a failure it can retry', async () => {
    await open();
    await page.evaluate((a) => window.componentsPage!.mountCard(a, 'The Supervisor said no'), approval());
    const card = page.getByRole('region', { name: 'Approval needed: Deliver branch' });
    await card.focus();
    await page.keyboard.press('Enter');
    expect(await page.getByRole('alert').textContent()).toBe('The Supervisor said no');
    expect(await page.evaluate(() => window.componentsPage!.calls)).toEqual([
      { method: 'decide', args: [expect.objectContaining({ id: 'a1' }), { decision: 'approve' }] },
    ]);
    expect(await page.getByRole('button', { name: 'Approve' }).isDisabled()).toBe(false);
  });

  it('rejects only with a reason, by Cmd/Ctrl+Enter or the button; Escape leaves the reason box', async () => {
    await open();
    await page.evaluate((a) => window.componentsPage!.mountCard(a, null), approval({ action: 'merge_pr' }));
    await page.getByRole('button', { name: 'Don’t merge…' }).click();
    const reason = page.getByRole('textbox', { name: 'Why not merge it? The pull request stays open.' });
    expect(await reason.evaluate((el) => el === document.activeElement)).toBe(true);
    // With the reason box open, Enter on the card is not an approval.
    await page.getByRole('region').focus();
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => window.componentsPage!.calls)).toEqual([]);
    await reason.focus();
    await reason.fill('   ');
    await page.keyboard.press('Control+Enter');
    expect(await page.getByRole('button', { name: 'Leave it open' }).isDisabled()).toBe(true);
    expect(await page.evaluate(() => window.componentsPage!.calls)).toEqual([]);
    await reason.fill('  Wait for the release  ');
    await page.keyboard.press('Escape');
    expect(await page.getByRole('region').evaluate((el) => el === document.activeElement)).toBe(true);
    // The reason typed is kept for the next time.
    await page.getByRole('button', { name: 'Don’t merge…' }).click();
    expect(await reason.inputValue()).toBe('  Wait for the release  ');
    await page.keyboard.press('Control+Enter');
    expect(await page.evaluate(() => window.componentsPage!.calls)).toEqual([
      { method: 'decide', args: [expect.objectContaining({ id: 'a1' }), { decision: 'reject', reason: 'Wait for the release' }] },
    ]);
    expect(await page.getByRole('button', { name: 'Leave it open' }).isDisabled()).toBe(true);
  });

  it('answers a question with Enter; a blank answer only puts the cursor in the box', async () => {
    await open();
    await page.evaluate((a) => window.componentsPage!.mountCard(a, null), approval({ action: 'answer_question', summary: 'Which port?' }));
    const card = page.getByRole('region', { name: 'The agent has a question' });
    await card.focus();
    await page.keyboard.press('Enter');
    const box = page.getByRole('textbox', { name: 'Your answer' });
    expect(await box.evaluate((el) => el === document.activeElement)).toBe(true);
    await box.fill('8080');
    expect(await composingEnterTaken(box)).toEqual(NOT_TAKEN);
    await box.fill('   ');
    await page.keyboard.press('Enter');
    await box.fill('8080');
    await page.keyboard.press('Shift+Enter');
    await page.keyboard.type('or 8081');
    await page.keyboard.press('Enter');
    expect(await page.evaluate(() => window.componentsPage!.calls)).toEqual([{ method: 'answer', args: ['t1', '8080\nor 8081'] }]);
    await page.keyboard.press('Escape');
    expect(await card.evaluate((el) => el === document.activeElement)).toBe(true);
  });
});
