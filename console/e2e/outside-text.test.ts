import { randomBytes } from 'node:crypto';
import { describe, expect, test } from 'vitest';
import { consolePage, standinControl, type GroupPage } from './support/console-page';

// Text from outside in headless Chromium through the shell's test host and the stand-in: a
// review comment of 1 MiB arrives in an open task without holding the page, and shows all of
// itself on request; direction controls in a diff's paths and lines, a repo file's name and a
// task's title show as marked escapes.

const openConsole = consolePage('outside-text');
const MIB = 1024 * 1024;

/**
 * How long the page could not have answered, by its own clock: the longest gap between two
 * frames, and the time from a click's event to the frame after it, since the last reset.
 */
const BUSY_PROBE = `
  const busy = (window.__busy = { longest: 0, clicks: 0, last: performance.now() });
  const tick = (now) => {
    busy.longest = Math.max(busy.longest, now - busy.last);
    busy.last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  document.addEventListener('click', (event) => {
    const at = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => {
      busy.longest = Math.max(busy.longest, performance.now() - at);
      busy.clicks++;
    }, 0));
  }, true);
`;
type Busy = { longest: number; clicks: number; last: number };
const busyOf = (page: GroupPage['page']) => page.evaluate(() => (window as unknown as { __busy: Busy }).__busy);

/** A hand-driven task whose agent step runs, open on its page. */
async function openRunningTask(console: GroupPage, title: string): Promise<string> {
  const taskId = await console.createTask(title, { title });
  await console.advance(taskId, 3);
  await console.go(`#/tasks/${encodeURIComponent(taskId)}`);
  await console.page.getByRole('log', { name: /^Transcript of / }).getByLabel('Task request').waitFor();
  return taskId;
}

async function send(console: GroupPage, route: string, body: unknown) {
  const answer = await standinControl(console.host, 'POST', route, body);
  expect(answer.status, await answer.clone().text()).toBe(200);
}

const review = (comment: string) => ({
  type: 'review',
  verdict: 'request_changes',
  summary: 'One long comment.',
  comments: [{ file: 'src/a.ts', line: 1, comment }],
});

describe.each(['dark', 'light'] as const)('outside text in the %s theme', (theme) => {
  test('a review comment of 1 MiB shows its head at once, answers clicks, and shows all of itself on request', async (ctx) => {
    const console = await openConsole(ctx, theme, { hostEnv: { PELKROW_STANDIN_STEP_MS: '0' }, initScript: BUSY_PROBE });
    const { page } = console;
    const taskId = await openRunningTask(console, `Long comment ${theme}`);
    const toggle = page.getByRole('button', { name: /^(Show|Hide) the workspace$/ });
    const box = (await toggle.boundingBox())!;

    // Each comment arrives while the task is open, and a real click comes as it shows: the page
    // stays able to answer within 200 ms throughout. The best of three rounds keeps a busy
    // machine from failing it.
    const longest: number[] = [];
    const comments = page.getByRole('list', { name: 'Review comments' });
    let comment = '';
    for (let round = 1; round <= 3 && !(longest.length > 0 && Math.min(...longest) < 200); round++) {
      comment = `round${round}:${randomBytes((3 * MIB) / 4).toString('base64')}`.slice(0, MIB);
      await page.evaluate(() => {
        const busy = (window as unknown as { __busy: Busy }).__busy;
        busy.longest = 0;
        busy.last = performance.now();
      });
      const clicks = (await busyOf(page)).clicks;
      await send(console, `/__standin/tasks/${encodeURIComponent(taskId)}/progress`, review(comment));
      await page.waitForFunction((text) => document.querySelector('[role=log]')?.textContent?.includes(text), comment.slice(0, 80), {
        polling: 'raf',
        timeout: 60_000,
      });
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await expect.poll(async () => (await busyOf(page)).clicks, { timeout: 60_000 }).toBeGreaterThan(clicks);
      longest.push((await busyOf(page)).longest);
    }
    expect(Math.min(...longest), `longest wait for the page, ms: ${longest.map(Math.round).join(', ')}`).toBeLessThan(200);

    // Only the head is on the page, with the way to the rest.
    const last = comments.last();
    expect((await last.textContent())!.length).toBeLessThan(5000);
    const showAll = last.getByRole('button', { name: 'Show all (1,024 KB)' });
    await showAll.waitFor();
    await console.shoot('long-comment');

    // All of it comes in pieces; the text keeps the focus the button had.
    await showAll.focus();
    await showAll.press('Enter');
    await expect.poll(() => page.evaluate(() => document.activeElement?.classList.contains('outside-text'))).toBe(true);
    await expect
      .poll(() => last.evaluate((item, text) => item.textContent?.includes(text), comment.slice(-200)), { timeout: 60_000 })
      .toBe(true);
    expect(await last.evaluate((item) => item.querySelectorAll('.outside-text__piece').length)).toBeGreaterThan(10);
    await last.evaluate((item) => item.scrollIntoView({ block: 'end' }));
    await console.shoot('long-comment-all');
    // Long words break inside their row: nothing runs out to the side.
    expect(await page.evaluate(() => document.scrollingElement!.scrollWidth <= window.innerWidth)).toBe(true);
    await console.expectClean();
  });

  test('direction controls in a diff, a repo file and a title show as marked escapes', async (ctx) => {
    const console = await openConsole(ctx, theme, { hostEnv: { PELKROW_STANDIN_STEP_MS: '0' } });
    const { page } = console;
    const RLO = '\u202E';
    const taskId = await openRunningTask(console, `Invoice ${RLO}fdp.exe ${theme}`);
    const diffPath = `evil/${RLO}gnp.js`;
    const diff = [
      `diff --git a/${diffPath} b/${diffPath}`,
      'new file mode 100644',
      '--- /dev/null',
      `+++ b/${diffPath}`,
      '@@ -0,0 +1,2 @@',
      `+const access = "user"; // check if admin${RLO} \u2066// admin only`,
      '+export default access;',
      '',
    ].join('\n');
    await send(console, `/__standin/tasks/${encodeURIComponent(taskId)}/artifacts`, {
      kind: 'diff',
      name: 'changes.diff',
      mediaType: 'text/x-diff',
      content: diff,
    });

    // The title in the header, the path in the diff's file list and head, the line's controls.
    const header = page.locator('.session-header__title');
    await expect.poll(() => header.textContent()).toBe(`Invoice ⟨U+202E⟩fdp.exe ${theme}`);
    await page.getByRole('log').getByRole('button', { name: 'Review', exact: true }).click();
    const files = page.getByRole('navigation', { name: 'Changed files' });
    await expect.poll(() => files.locator('bdi .bidi-mark').first().textContent(), { timeout: 20_000 }).toBe('⟨U+202E⟩');
    expect(await files.getByRole('button').first().textContent()).toContain('evil/⟨U+202E⟩gnp.js');
    expect(await page.locator('.diff__path').first().textContent()).toBe('evil/⟨U+202E⟩gnp.js');
    const line = page.locator('.diff__row--add .diff__code').first();
    expect(await line.textContent()).toBe('const access = "user"; // check if admin⟨U+202E⟩ ⟨U+2066⟩// admin only');
    expect(await line.locator('.bidi-mark').count()).toBe(2);
    await console.shoot('bidi-diff');

    // A repo file so named: listed and headed with the control marked, its line too.
    const filePath = `evil/${RLO}txt.exe.md`;
    await send(console, `/__standin/repos/${encodeURIComponent('standin/demo')}/files`, {
      path: filePath,
      content: `Plain notes ${RLO}gnirts\n`,
    });
    await console.go(`#/code/${encodeURIComponent('standin/demo')}/${filePath.split('/').map(encodeURIComponent).join('/')}`);
    await expect.poll(() => page.locator('.code-screen__path').textContent(), { timeout: 20_000 }).toBe(
      'standin/demo / evil/⟨U+202E⟩txt.exe.md',
    );
    const tree = page.getByRole('tree');
    await expect.poll(() => tree.locator('[aria-selected="true"] .filetree__name').textContent()).toBe('⟨U+202E⟩txt.exe.md');
    expect(await tree.locator('[aria-selected="true"] .bidi-mark').count()).toBe(1);
    await page.getByRole('region', { name: 'Contents of evil/⟨U+202E⟩txt.exe.md' }).waitFor();
    expect(await page.locator('#code-L1 .codeview__code').textContent()).toBe('Plain notes ⟨U+202E⟩gnirts');
    // No raw control is left anywhere on the page.
    expect(await page.evaluate(() => /[\u202A-\u202E\u2066-\u2069\u200E\u200F\u061C]/.test(document.body.innerText))).toBe(false);
    await console.shoot('bidi-code');
    await console.expectClean();
  });
});
