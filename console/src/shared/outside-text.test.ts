import { describe, expect, it } from 'vitest';
import { HEAD_CHARS, HEAD_LINES, PIECE_CHARS, headEnd, pieceEnds, showAllLabel, utf8Size } from './bounded-text';
import { bidiRuns, markBidiControlsHtml, showBidiControls } from './bidi';

describe('the head of an outside text', () => {
  const lines = (n: number) => Array.from({ length: n }, (_, i) => `line ${i}`).join('\n');
  it.each([
    ['empty', '', 0],
    ['short', 'short', 5],
    ['exactly the character bound', 'x'.repeat(HEAD_CHARS), HEAD_CHARS],
    ['one long word', 'x'.repeat(HEAD_CHARS * 3), HEAD_CHARS],
    // A surrogate pair across the bound stays whole, in the rest.
    ['a pair at the bound', `${'x'.repeat(HEAD_CHARS - 1)}😀tail`, HEAD_CHARS - 1],
    ['as many lines as the bound', lines(HEAD_LINES), lines(HEAD_LINES).length],
    ['more lines than the bound', lines(HEAD_LINES + 50), lines(HEAD_LINES).length + 1],
    // Long lines: the cut falls after the last line end before the character bound.
    ['long lines', `${'y'.repeat(3000)}\n${'z'.repeat(3000)}`, 3001],
  ])('%s', (_, text, end) => {
    expect(headEnd(text)).toBe(end);
  });
});

describe('the pieces after the head', () => {
  it('cover the rest in order, each within the bound, never splitting a pair', () => {
    const text = `${'a'.repeat(HEAD_CHARS)}${'😀'.repeat(PIECE_CHARS)}${'b\n'.repeat(PIECE_CHARS)}`;
    const head = headEnd(text);
    const ends = pieceEnds(text, head);
    expect(ends.at(-1)).toBe(text.length);
    let from = head;
    for (const end of ends) {
      expect(end - from).toBeGreaterThan(0);
      expect(end - from).toBeLessThanOrEqual(PIECE_CHARS);
      expect(text.slice(from, end)).not.toMatch(/^[\uDC00-\uDFFF]|[\uD800-\uDBFF]$/);
      from = end;
    }
    expect(pieceEnds('short', 5)).toEqual([]);
  });
});

describe('the size on "Show all"', () => {
  it.each([
    ['a'.repeat(1024 * 1024), 'Show all (1,024 KB)'],
    ['é'.repeat(1000), 'Show all (2 KB)'],
    ['😀'.repeat(256), 'Show all (1 KB)'],
  ])('%#', (text, label) => {
    expect(showAllLabel(text)).toBe(label);
    expect(utf8Size(text)).toBe(new TextEncoder().encode(text).length);
  });
});

describe('direction controls', () => {
  const controls = ['\u202A', '\u202B', '\u202C', '\u202D', '\u202E', '\u2066', '\u2067', '\u2068', '\u2069', '\u200E', '\u200F', '\u061C'];
  it('shows every control as its marked escape and leaves other text alone', () => {
    expect(showBidiControls(controls.join(''))).toBe(
      '⟨U+202A⟩⟨U+202B⟩⟨U+202C⟩⟨U+202D⟩⟨U+202E⟩⟨U+2066⟩⟨U+2067⟩⟨U+2068⟩⟨U+2069⟩⟨U+200E⟩⟨U+200F⟩⟨U+061C⟩',
    );
    expect(showBidiControls('evil/\u202Egnp.js')).toBe('evil/⟨U+202E⟩gnp.js');
    // Right-to-left letters and joiners are text, not controls.
    expect(showBidiControls('שלום مرحبا a\u200Db')).toBe('שלום مرحبا a\u200Db');
  });

  it('cuts a name at its controls and marks them in highlighted HTML', () => {
    expect(bidiRuns('a\u202Eb\u2066')).toEqual([
      { text: 'a', control: false },
      { text: '\u202E', control: true },
      { text: 'b', control: false },
      { text: '\u2066', control: true },
    ]);
    expect(markBidiControlsHtml('<span class="hljs-string">&quot;a\u202Eb&quot;</span>')).toBe(
      '<span class="hljs-string">&quot;a<span class="bidi-mark" title="Direction control">⟨U+202E⟩</span>b&quot;</span>',
    );
  });
});
