import { describe, expect, test } from 'vitest';
import { hostedBrowser } from './support/browser';
import { onlineConsole } from './support/console-page';

// The code browser in headless Chromium behind the test host, on the stand-in's demo repo:
// the tree, the filter, line anchors, a file of over 20,000 lines, a binary and a truncated
// file, a path that climbs out of the repo, and file reads that fail.

const openHostedPage = hostedBrowser();
const REPO = 'standin%2Fdemo';

describe.each(['dark', 'light'] as const)('the code browser in the %s theme', (theme) => {
  test('tree, filter, line anchor, big, binary and truncated files, a refused path', async (ctx) => {
    const { page, pageErrors, shoot, unstyled, looseForms } = await onlineConsole(openHostedPage, ctx, theme, `code-${theme}-`);
    const fileReads: string[] = [];
    page.on('request', (request) => {
      if (/\/api\/v1\/repos\/[^/]+\/file\?/.test(request.url())) fileReads.push(request.url());
    });
    const hash = () => page.evaluate(() => window.location.hash);
    await page.evaluate(() => (window.location.hash = '#/code'));

    const tree = page.getByRole('tree', { name: 'Files of standin/demo' });
    const top = async () => tree.locator('[aria-level="1"] .filetree__name').allTextContents();
    await expect.poll(top, { timeout: 15_000 }).toEqual([
      '.github/', 'assets/', 'docs/', 'logs/', 'src/', 'tests/', 'Dockerfile', 'package.json', 'README.md',
    ]);
    await page.getByText('Pick a file').waitFor();

    // A nested file, opened folder by folder.
    for (const folder of ['src/', 'server/', 'handlers/']) await tree.getByRole('treeitem', { name: folder, exact: true }).click();
    await tree.getByRole('treeitem', { name: 'notes.ts', exact: true }).click();
    await expect.poll(hash).toBe(`#/code/${REPO}/src/server/handlers/notes.ts`);
    const contents = page.getByRole('region', { name: 'Contents of src/server/handlers/notes.ts' });
    await contents.waitFor();
    expect(await contents.locator('.hljs-keyword').count()).toBeGreaterThan(0);
    expect(await page.locator('.codeview__meta').textContent()).toMatch(/^288 B · 6 lines · typescript$/);
    // Digit runs sort by value, and the open file is the selected row.
    await tree.getByRole('treeitem', { name: 'tests/', exact: true }).click();
    await tree.getByRole('treeitem', { name: 'fixtures/', exact: true }).click();
    const fixtures = await tree.locator('[aria-level="3"] .filetree__name').allTextContents();
    expect(fixtures.filter((name) => name.startsWith('file'))).toEqual(['file1.txt', 'file2.txt', 'file10.txt']);
    expect(await tree.locator('[aria-selected="true"]').textContent()).toContain('notes.ts');
    await shoot('nested');

    // The filter finds the big table by a few letters; Enter opens the best match.
    const filter = page.getByRole('searchbox', { name: 'Filter files' });
    await filter.fill('zipc');
    await expect.poll(() => page.locator('.code-screen__status').textContent()).toBe('1 file matches');
    expect(await tree.locator('mark').allTextContents()).toEqual(['zip', 'c']);
    await filter.press('Enter');
    await expect.poll(hash).toBe(`#/code/${REPO}/src/data/zip-codes.ts`);
    await page.locator('#code-L20480').waitFor({ state: 'attached', timeout: 20_000 });
    expect(await page.locator('.codeview__meta').textContent()).toContain('20480 lines');
    await shoot('big-file');
    await filter.press('Escape');
    expect(await filter.inputValue()).toBe('');

    // A line anchor selects and shows its line.
    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/src/index.ts#L120`), REPO);
    const selected = page.locator('.codeview__line--selected');
    await expect.poll(() => selected.getAttribute('id'), { timeout: 10_000 }).toBe('code-L120');
    await expect.poll(() => selected.isVisible()).toBe(true);
    expect(await page.locator('.codeview__meta').textContent()).toContain('Line 120 selected');
    await page.getByRole('spinbutton', { name: 'Line number' }).fill('99999');
    await page.getByRole('button', { name: 'Go', exact: true }).click();
    await expect.poll(hash).toBe(`#/code/${REPO}/src/index.ts#L133`);
    await shoot('line');
    // A line past the end (an old link) selects nothing and says nothing about it.
    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/src/index.ts#L500`), REPO);
    await expect.poll(() => page.locator('.codeview__meta').textContent()).not.toContain('selected');
    expect(await page.locator('.codeview__line--selected').count()).toBe(0);

    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/assets/logo.png`), REPO);
    await page.getByText('This is a binary file (70 B); it is not shown.').waitFor();
    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/logs/access.log`), REPO);
    await page.getByText(/This file is 1\.1 MB; only the first 1\.0 MB are shown\./).waitFor({ timeout: 10_000 });
    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/docs/Design notes – Überblick.md`), REPO);
    await page.getByRole('region', { name: 'Contents of docs/Design notes – Überblick.md' }).waitFor();
    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/src/util/empty.ts`), REPO);
    await page.getByText('Empty file.').waitFor();

    // A path that climbs out of the repo is refused before any request.
    const before = fileReads.length;
    for (const [crafted, why] of [
      ['../../x', 'A file path cannot contain "." or ".." segments.'],
      ['%2Fetc%2Fpasswd', 'A file path must be relative to the repo.'],
      ['a%5Cb.txt', 'A file path cannot contain a backslash.'],
    ] as const) {
      await page.evaluate(([repo, path]) => (window.location.hash = `#/code/${repo}/${path}`), [REPO, crafted]);
      await expect.poll(() => page.locator('.code-screen').getByRole('alert').textContent()).toContain(why);
    }
    await shoot('refused');
    expect(fileReads.slice(before)).toEqual([]);

    await page.getByRole('combobox', { name: 'Repository' }).selectOption('standin/empty');
    await expect.poll(hash).toBe('#/code/standin%2Fempty');
    await page.getByText('This repo has no files yet.').waitFor();

    expect(pageErrors).toEqual([]);
    expect([...unstyled].sort()).toEqual([]);
    expect([...looseForms].sort()).toEqual([]);
  });
});

describe('file reads that go wrong', () => {
  test.for([
    ['file-read-fails', /Could not open README\.md: Reading README\.md failed: the disk did not answer/],
    ['file-read-text', /Could not open README\.md: \S/],
  ] as const)('%s: a clear note, and the frame goes on', async ([fault, note], ctx) => {
    const { page, pageErrors } = await onlineConsole(openHostedPage, ctx, 'dark', `code-dark-${fault}-`, {
      PELKROW_STANDIN_FAULTS: fault,
    });
    await page.evaluate((repo) => (window.location.hash = `#/code/${repo}/README.md`), REPO);
    await expect.poll(() => page.locator('.code-screen').getByRole('alert').textContent(), { timeout: 15_000 }).toMatch(note);
    await page.locator('.side-link', { hasText: 'Agents' }).click();
    await page.getByRole('heading', { name: 'Agents' }).waitFor();
    expect(pageErrors).toEqual([]);
  });
});
