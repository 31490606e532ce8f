import { describe, expect, it } from 'vitest';
import { decodeQuoted, gitHeaderPaths } from './paths';
import { diffTotals, parseUnifiedDiff, splitRows, type DiffHunk, type DiffLine } from './parse';
import { PARSED_DIFFS_KEPT, parsedDiff } from './parsed';
import { GIT_DIFF } from './testing/fixture';

describe('parseUnifiedDiff on every git header form', () => {
  const files = parseUnifiedDiff(GIT_DIFF);
  const summary = files.map((f) => [f.path, f.status, f.oldPath, f.newPath, f.binary, f.modeChange, f.hunks.length]);

  it('finds each file with its paths, status, binary flag and mode change', () => {
    expect(summary).toEqual([
      ['src/app.ts', 'modified', 'src/app.ts', 'src/app.ts', false, null, 1],
      ['docs/new.md', 'added', null, 'docs/new.md', false, null, 1],
      ['old.txt', 'deleted', 'old.txt', null, false, null, 1],
      ['lib/after.py', 'renamed', 'lib/before.py', 'lib/after.py', false, null, 0],
      ['theme.css', 'copied', 'base.css', 'theme.css', false, null, 1],
      ['run.sh', 'modified', 'run.sh', 'run.sh', false, '100644 → 100755', 0],
      ['logo.png', 'modified', 'logo.png', 'logo.png', true, null, 0],
      ['icon.ico', 'modified', 'icon.ico', 'icon.ico', true, null, 0],
      ['café "menu".txt', 'modified', 'café "menu".txt', 'café "menu".txt', false, null, 1],
      ['win.ini', 'modified', 'win.ini', 'win.ini', false, null, 1],
      ['my file.txt', 'modified', 'my file.txt', 'my file.txt', false, null, 1],
    ]);
  });

  it('numbers the lines of a hunk and keeps a note after its last line', () => {
    const hunk = files[0]!.hunks[0]!;
    expect(hunk).toMatchObject({ oldStart: 1, oldLines: 3, newStart: 1, newLines: 4, section: 'export function main() {' });
    expect(hunk.lines.map((l) => [l.kind, l.text, l.oldNo, l.newNo])).toEqual([
      ['context', 'const a = 1;', 1, 1],
      ['del', 'const b = 2;', 2, null],
      ['add', 'const b = 3;', null, 2],
      ['add', 'const c = 4;', null, 3],
      ['context', 'return a;', 3, 4],
      ['note', 'No newline at end of file', null, null],
    ]);
    expect(files[1]!.hunks[0]).toMatchObject({ oldStart: 0, oldLines: 0, newStart: 1, newLines: 1 });
  });

  it('keeps the hunks of a CRLF diff, and a spent count takes no more lines', () => {
    expect(files[9]!.hunks[0]!.lines.map((l) => [l.kind, l.text])).toEqual([
      ['context', '[core]'],
      ['del', 'x=1'],
      ['add', 'x=2'],
    ]);
    // "+c" is one addition past the new side's count: it is dropped while the old side goes on.
    expect(files[10]!.hunks[0]!.lines.map((l) => [l.kind, l.text, l.oldNo, l.newNo])).toEqual([
      ['del', 'a', 1, null],
      ['add', 'b', null, 1],
      ['del', 'd', 2, null],
    ]);
    expect(diffTotals(files)).toEqual({ additions: 7, deletions: 8 });
  });

  it.each<[string, string, (string | number | null)[][]]>([
    [
      'a note in the middle of a hunk',
      '@@ -1 +1 @@\n-old\n\\ No newline at end of file\n+new\n\\ No newline at end of file\n',
      [['del', 'old', 1, null], ['note', 'No newline at end of file', null, null], ['add', 'new', null, 1], ['note', 'No newline at end of file', null, null]],
    ],
    [
      'a context line once one side is spent',
      '@@ -1,2 +1 @@\n+x\n c\n-d\n',
      [['add', 'x', null, 1], ['del', 'd', 1, null]],
    ],
  ])('%s', (_name, hunkText, lines) => {
    const [file] = parseUnifiedDiff(`--- a/f\n+++ b/f\n${hunkText}`);
    expect(file!.hunks[0]!.lines.map((l) => [l.kind, l.text, l.oldNo, l.newNo])).toEqual(lines);
  });

  it('reads a plain diff without git headers as one file per ---/+++ pair', () => {
    const plain = '--- a/x\n+++ b/x\n@@ -1 +1 @@\n-1\n+2\n--- a/y\n+++ b/y\n@@ -1 +1 @@\n-3\n+4\n';
    expect(parseUnifiedDiff(plain).map((f) => f.path)).toEqual(['x', 'y']);
  });

  it('unquotes the paths of rename and copy lines', () => {
    const text = [
      'diff --git "a/r\\303\\244.md" "b/n\\303\\266.md"',
      'rename from "r\\303\\244.md"',
      'rename to "n\\303\\266.md"',
      'diff --git a/x b/"tab\\there"',
      'copy from x',
      'copy to "tab\\there"',
    ].join('\n');
    expect(parseUnifiedDiff(text).map((f) => [f.status, f.oldPath, f.newPath])).toEqual([
      ['renamed', 'rä.md', 'nö.md'],
      ['copied', 'x', 'tab\there'],
    ]);
  });

  it.each(['', 'not a diff\nat all', '@@ -1 +1 @@\n+x', '--- only'])('survives %j', (text) => {
    expect(() => parseUnifiedDiff(text)).not.toThrow();
  });
});

describe('quoted paths', () => {
  it.each([
    ['plain', 'plain'],
    ['tab\\there', 'tab\there'],
    ['a\\\\b\\"c', 'a\\b"c'],
    ['\\n\\r\\a\\b\\f\\v', '\n\r\x07\b\f\v'],
    ['\\303\\251t\\303\\251', 'été'],
    ['\\\\t', '\\t'],
    ['keep \\q and \\9', 'keep \\q and \\9'],
    ['\\360\\237\\215\\225', '🍕'],
  ])('%s', (inner, decoded) => {
    expect(decodeQuoted(inner)).toBe(decoded);
  });

  it.each([
    ['a/x y b/x y', 'x y', 'x y'],
    ['"a/t\\tx" "b/t\\tx"', 't\tx', 't\tx'],
    ['a/plain "b/caf\\303\\251"', 'plain', 'café'],
    ['a/one b/other', 'one', 'other'],
    ['a/x b/y b/x b/y', 'x b/y', 'x b/y'],
  ])('diff --git %s', (text, oldPath, newPath) => {
    expect(gitHeaderPaths(text)).toEqual({ oldPath, newPath });
  });
});

describe('splitRows', () => {
  const line = (kind: DiffLine['kind'], text: string): DiffLine => ({ kind, text, oldNo: null, newNo: null });
  const hunk = (lines: DiffLine[]): DiffHunk => ({
    header: '@@', oldStart: 1, oldLines: 1, newStart: 1, newLines: 1, section: '', lines,
  });
  const texts = (h: DiffHunk) => splitRows(h).map((r) => [r.left?.text ?? null, r.right?.text ?? null]);

  it.each<[string, DiffLine[], (string | null)[][]]>([
    ['two deletions then one addition', [line('del', 'd1'), line('del', 'd2'), line('add', 'a1')], [['d1', 'a1'], ['d2', null]]],
    ['a deletion after additions starts a new group', [line('add', 'a1'), line('del', 'd1'), line('add', 'a2')], [[null, 'a1'], ['d1', 'a2']]],
    ['context and notes flush the queues', [line('del', 'd1'), line('context', 'c'), line('add', 'a1'), line('note', 'n')], [['d1', null], ['c', 'c'], [null, 'a1'], ['n', null]]],
  ])('%s', (_name, lines, rows) => {
    expect(texts(hunk(lines))).toEqual(rows);
  });
});

describe('parsedDiff', () => {
  it('parses a text once while it is among the recently used', () => {
    const first = parsedDiff(GIT_DIFF);
    expect(parsedDiff(`${GIT_DIFF}`)).toBe(first);
    for (let i = 0; i < PARSED_DIFFS_KEPT - 1; i++) parsedDiff(`--- a/${i}\n+++ b/${i}\n`);
    expect(parsedDiff(GIT_DIFF)).toBe(first);
    for (let i = 0; i < PARSED_DIFFS_KEPT; i++) parsedDiff(`--- a/o${i}\n+++ b/o${i}\n`);
    const again = parsedDiff(GIT_DIFF);
    expect(again).not.toBe(first);
    expect(again).toEqual(first);
  });
});
