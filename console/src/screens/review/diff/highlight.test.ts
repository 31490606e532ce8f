import hljs from 'highlight.js/lib/core';
import { describe, expect, it, vi } from 'vitest';
import { LANGUAGES, MAX_HIGHLIGHT_LINES, escapeHtml, highlightHunk, highlightLines, languageForPath } from './highlight';
import { parseUnifiedDiff } from './parse';

// Every tag left in the HTML, so a test can prove nothing but highlight.js's spans got through.
const tags = (html: string) => html.match(/<[^>]*>/g) ?? [];
const onlySpans = (html: string) => tags(html).every((tag) => /^<span class="(hljs-[\w -]+|language-\w+)">$|^<\/span>$/.test(tag));
const balanced = (html: string) => tags(html).filter((t) => t !== '</span>').length === tags(html).filter((t) => t === '</span>').length;

describe('highlightLines', () => {
  it('registers exactly the known grammars', () => {
    expect(LANGUAGES).toEqual([
      'bash', 'c', 'cpp', 'css', 'dockerfile', 'go', 'ini', 'java', 'javascript', 'json', 'markdown', 'python',
      'rust', 'sql', 'typescript', 'xml', 'yaml',
    ]);
  });

  it('splits a comment spanning three lines into balanced lines that reopen its span', () => {
    const lines = highlightLines(['/* one', '   two', '   three */ const x = 1;'], 'typescript');
    expect(lines).toHaveLength(3);
    for (const line of lines) expect(balanced(line)).toBe(true);
    expect(lines[0]).toBe('<span class="hljs-comment">/* one</span>');
    expect(lines[1]).toBe('<span class="hljs-comment">   two</span>');
    expect(lines[2]).toMatch(/^<span class="hljs-comment">   three \*\/<\/span> <span class="hljs-keyword">const<\/span>/);
  });

  it('splits a string spanning lines, with nested spans', () => {
    const lines = highlightLines(['s = """doc', 'more', 'end"""', 'x = 1'], 'python');
    expect(lines).toHaveLength(4);
    expect(lines[1]).toBe('<span class="hljs-string">more</span>');
    for (const line of lines) expect(balanced(line)).toBe(true);
  });

  const hostile = ['<img src=x onerror=alert(1)>', '</span><script>alert(1)</script>', '"><span class="x" onclick=y>&amp;'];
  it.each([['typescript'], ['xml'], ['markdown'], ['bash'], [null], ['no-such-language']])(
    'lets no markup of hostile lines through (%s)',
    (language) => {
      const lines = highlightLines(hostile, language);
      expect(lines).toHaveLength(hostile.length);
      for (const line of lines) {
        expect(onlySpans(line)).toBe(true);
        expect(balanced(line)).toBe(true);
      }
      expect(lines.join('\n')).not.toMatch(/<(img|script)|<\/span><script/);
    },
  );

  it('falls back to escaped text for no language, an unknown one or too many lines', () => {
    expect(highlightLines(['a < b && c'], null)).toEqual(['a &lt; b &amp;&amp; c']);
    expect(highlightLines(['const a'], 'cobol')).toEqual(['const a']);
    const many = Array.from({ length: MAX_HIGHLIGHT_LINES + 1 }, () => 'const a = 1;');
    const result = highlightLines(many, 'typescript');
    expect(result[0]).toBe('const a = 1;');
    expect(highlightLines(many.slice(1), 'typescript')[0]).toContain('hljs-keyword');
  });

  it('falls back to escaped text when the highlighter throws or loses a line', () => {
    const spy = vi.spyOn(hljs, 'highlight');
    try {
      spy.mockImplementationOnce(() => {
        throw new Error('grammar blew up');
      });
      expect(highlightLines(['<b>', 'x'], 'typescript')).toEqual(['&lt;b&gt;', 'x']);
      spy.mockImplementationOnce(() => ({ value: '<span class="hljs-x">one line</span>' }) as ReturnType<typeof hljs.highlight>);
      expect(highlightLines(['<b>', 'x'], 'typescript')).toEqual(['&lt;b&gt;', 'x']);
    } finally {
      spy.mockRestore();
    }
  });

  it('escapes only &, < and >', () => {
    expect(escapeHtml(`<a href="x">'&amp;'</a>`)).toBe(`&lt;a href="x"&gt;'&amp;amp;'&lt;/a&gt;`);
  });
});

describe('languageForPath', () => {
  it.each([
    ['src/App.TSX', 'typescript'],
    ['deploy/Dockerfile.prod', 'dockerfile'],
    ['dockerfile', 'dockerfile'],
    ['a/b.c/Makefile', null],
    ['config.toml', 'ini'],
    ['x.vue', 'xml'],
    ['notes.txt', null],
    ['.constructor', null],
  ])('%s is %s', (path, language) => {
    expect(languageForPath(path)).toBe(language);
  });
});

describe('highlightHunk', () => {
  it('highlights the old and new sides apart and hands each line its side', () => {
    const [file] = parseUnifiedDiff(
      ['--- a/x.ts', '+++ b/x.ts', '@@ -1,3 +1,3 @@', ' /* keep', '-old */ let a = 1;', '+new */ let b = 2;', ' x', '\\ note'].join('\n'),
    );
    const hunk = file!.hunks[0]!;
    const html = highlightHunk(hunk, 'typescript');
    expect(html).toHaveLength(5);
    expect(html[1]).toBe('<span class="hljs-comment">old */</span> <span class="hljs-keyword">let</span> a = <span class="hljs-number">1</span>;');
    expect(html[2]).toBe('<span class="hljs-comment">new */</span> <span class="hljs-keyword">let</span> b = <span class="hljs-number">2</span>;');
    expect(html[4]).toBe('');
    expect(highlightHunk(hunk, 'typescript')).toBe(html);
  });
});
