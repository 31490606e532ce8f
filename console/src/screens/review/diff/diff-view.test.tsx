import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { DiffFileBlock, DiffView } from './diff-view';
import { DIFF_LAYOUT_KEY, readDiffLayout, writeDiffLayout } from './layout';
import { parseUnifiedDiff } from './parse';
import { Tabs } from './tabs';
import { GIT_DIFF } from './testing/fixture';

const hostile = [
  'diff --git a/x.html b/x.html',
  '--- a/x.html',
  '+++ b/x.html',
  '@@ -1 +1,2 @@',
  '-<img src=x onerror=alert(1)>',
  '+</span><script>alert(1)</script>',
  '+',
].join('\n');

const changedFile = (count: number) =>
  ['--- a/big.txt', '+++ b/big.txt', `@@ -0,0 +1,${count} @@`, ...Array.from({ length: count }, (_, i) => `+${i}`)].join('\n');

describe('DiffView markup', () => {
  it('shows the totals, the layout switch and every file with its status and mode', () => {
    const html = renderToStaticMarkup(<DiffView text={GIT_DIFF} repo="shell" taskId="t1" />);
    expect(html).toContain('11 files changed');
    expect(html).toContain('<span class="diff__add">+7</span><span class="diff__del">−8</span>');
    expect(html).toMatch(/aria-pressed="true"[^>]*pk-btn--secondary[^>]*>Unified<\/button><button aria-pressed="false"[^>]*pk-btn--ghost/);
    // A rename without content changes has no table at all.
    expect(html).toMatch(/renamed<\/span><span class="diff__add">\+0<\/span><span class="diff__del">−0<\/span><\/button><a[^>]*>Open<\/a><\/div><\/section>/);
    expect(html).toContain(
      '<bdi class="safe-name">lib/before.py</bdi> → <bdi class="safe-name">lib/after.py</bdi></span><span class="pk-badge pk-badge--info">renamed',
    );
    expect(html).toContain('<bdi class="safe-name">base.css</bdi> → <bdi class="safe-name">theme.css</bdi>');
    expect(html).toContain('mode 100644 → 100755');
    expect(html).toContain('Binary file not shown.');
    expect(html).toContain('café &quot;menu&quot;.txt');
    expect(html).toContain('href="#/code/shell/src/app.ts?task=t1"');
    expect(html).toContain('title="Open src/app.ts in the code viewer, as it is in shell"');
    expect(renderToStaticMarkup(<DiffView text="no diff here" />)).toBe('<p class="muted">Empty diff.</p>');
  });

  it('lets no markup from the diff through, in either layout', () => {
    const [file] = parseUnifiedDiff(hostile);
    for (const layout of ['unified', 'split'] as const) {
      const html = renderToStaticMarkup(<DiffFileBlock file={file!} layout={layout} />);
      expect(html).not.toMatch(/<img|<script|<\/span><script/);
      expect(html).toContain('&lt;/<span class="hljs-name">span</span>&gt;');
      expect(html).toContain(`diff__table--${layout}`);
    }
  });

  it('shows direction controls in paths and lines as marked escapes, and a very long line bounded', () => {
    const trojan = [
      'diff --git a/evil/\u202Egnp.js b/evil/\u202Egnp.js',
      '--- a/evil/\u202Egnp.js',
      '+++ b/evil/\u202Egnp.js',
      '@@ -1 +1,2 @@',
      '-const ok = true;',
      '+const admin = "user\u202E \u2066// check\u2069 \u2066";',
      `+${'x'.repeat(100_000)}`,
    ].join('\n');
    for (const layout of ['unified', 'split'] as const) {
      const html = renderToStaticMarkup(<DiffFileBlock file={parseUnifiedDiff(trojan)[0]!} layout={layout} repo="shell" />);
      expect(html).not.toMatch(/[\u202A-\u202E\u2066-\u2069]/);
      expect(html).toContain('<bdi class="safe-name">evil/<span class="bidi-mark" title="Direction control">⟨U+202E⟩</span>gnp.js</bdi>');
      expect(html).toContain('aria-label="Open evil/⟨U+202E⟩gnp.js in the code viewer"');
      expect(html).toContain('user<span class="bidi-mark" title="Direction control">⟨U+202E⟩</span>');
      expect(html).toContain('<span class="bidi-mark" title="Direction control">⟨U+2069⟩</span>');
      // The long line: its head and the way to the rest, not all of it.
      expect(html).toContain(`${'x'.repeat(4000)}<span class="outside-text__more">`);
      expect(html).toContain('Show all (98 KB)');
      expect(html).not.toContain('x'.repeat(4001));
    }
  });

  it('starts a file of 600 changed lines expanded and one of 601 collapsed', () => {
    const open = renderToStaticMarkup(<DiffFileBlock file={parseUnifiedDiff(changedFile(600))[0]!} layout="unified" />);
    const shut = renderToStaticMarkup(<DiffFileBlock file={parseUnifiedDiff(changedFile(601))[0]!} layout="unified" />);
    expect(open).toContain('aria-expanded="true"');
    expect(open).toContain('diff__table');
    expect(shut).toContain('aria-expanded="false"');
    expect(shut).not.toContain('diff__table');
  });

  it('pairs rows side by side and numbers commentable lines with notes', () => {
    const [file] = parseUnifiedDiff(GIT_DIFF);
    const split = renderToStaticMarkup(<DiffFileBlock file={file!} layout="split" />);
    expect(split).toContain('<col class="diff__num-col"/>');
    expect(split).toMatch(/diff__cell--del">2<\/td><td class="diff__code diff__cell--del">.*<\/td><td class="diff__num diff__cell--add">2</);
    expect(split).toContain('diff__cell--empty');
    const notes = { onLine: () => {}, after: (line: { newNo: number | null }) => (line.newNo === 2 ? <b>note</b> : null) };
    const commented = renderToStaticMarkup(<DiffFileBlock file={file!} layout="split" notes={notes} />);
    expect(commented).toContain('diff__table--unified');
    expect(commented).toContain('aria-label="Comment on line 4"');
    expect(commented).toContain('<tr class="diff__notes"><td colSpan="4"><b>note</b></td></tr>');
    expect(commented).toContain('<tr class="diff__row--note"><td class="diff__num"></td><td class="diff__num"></td>');
  });
});

describe('diff layout storage', () => {
  const broken = {
    getItem: () => {
      throw new Error('denied');
    },
    setItem: () => {
      throw new Error('full');
    },
  };
  it('reads split only from "split", and survives storage that throws', () => {
    const store = new Map<string, string>();
    const storage = { getItem: (k: string) => store.get(k) ?? null, setItem: (k: string, v: string) => void store.set(k, v) };
    expect(readDiffLayout(storage)).toBe('unified');
    expect(writeDiffLayout('split', storage)).toBe(true);
    expect(store.get(DIFF_LAYOUT_KEY)).toBe('split');
    expect(readDiffLayout(storage)).toBe('split');
    store.set(DIFF_LAYOUT_KEY, 'SPLIT');
    expect(readDiffLayout(storage)).toBe('unified');
    expect(readDiffLayout(broken)).toBe('unified');
    expect(writeDiffLayout('split', broken)).toBe(false);
    expect(readDiffLayout(null)).toBe('unified');
  });
});

describe('Tabs markup', () => {
  it('puts only the selected tab in the tab order and labels the panel by it', () => {
    const html = renderToStaticMarkup(
      <Tabs label="Review" tabs={[{ id: 'a', label: 'A' }, { id: 'b', label: 'B' }]} value="b" onChange={() => {}}>
        body
      </Tabs>,
    );
    expect(html).toMatch(/role="tablist" aria-label="Review"/);
    expect(html).toMatch(/id="([^"]+-tab-b)"[^>]*aria-selected="true"[^>]*tabindex="0"/);
    expect(html).toMatch(/aria-selected="false"[^>]*tabindex="-1"/);
    const selectedId = /id="([^"]+-tab-b)"/.exec(html)![1];
    expect(html).toContain(`role="tabpanel"`);
    expect(html).toContain(`aria-labelledby="${selectedId}">body</div>`);
  });
});
