import { describe, expect, it } from 'vitest';
import { fileLines, fileMeta, goToLine, refusedPath } from './code-model';
import { ancestorDirs, buildFileTree, visibleRows, type TreeNode } from './file-tree-model';
import { markedRuns, matchPath, matchPaths, matchStatus } from './path-match';

const names = (nodes: readonly TreeNode[]) => nodes.map((node) => `${node.name}${node.kind === 'dir' ? '/' : ''}`);

describe('the file tree', () => {
  it('puts folders first and orders names by their digits, case and accents aside', () => {
    const tree = buildFileTree(['file10.txt', 'file2.txt', 'File1.txt', 'b/x.ts', 'A/y.ts', 'é.md', 'e.md', '/lead//slash.ts']);
    expect(names(tree)).toEqual(['A/', 'b/', 'lead/', 'e.md', 'é.md', 'File1.txt', 'file2.txt', 'file10.txt']);
    expect(tree[2]!.children.map((node) => node.path)).toEqual(['lead/slash.ts']);
  });

  it('merges folders, keeps listed duplicates, and keys every row apart', () => {
    // "a" is a folder and a file; "a/b.ts" is listed twice.
    const tree = buildFileTree(['a/b.ts', 'a', 'a/b.ts', 'a/c/d.ts']);
    expect(names(tree)).toEqual(['a/', 'a']);
    const rows = visibleRows(tree, () => true);
    expect(rows.map((row) => [row.node.path, row.level, row.index, row.siblings, row.parent])).toEqual([
      ['a', 1, 1, 2, null],
      ['a/c', 2, 1, 3, 'a'],
      ['a/c/d.ts', 3, 1, 1, 'a/c'],
      ['a/b.ts', 2, 2, 3, 'a'],
      ['a/b.ts', 2, 3, 3, 'a'],
      ['a', 1, 2, 2, null],
    ]);
    expect(new Set(rows.map((row) => row.key)).size).toBe(rows.length);
  });

  it('shows only what the open folders hold', () => {
    const tree = buildFileTree(['src/app/main.ts', 'src/index.ts', 'README.md']);
    const open = new Set(ancestorDirs('src/app/main.ts'));
    expect([...open]).toEqual(['src', 'src/app']);
    expect(visibleRows(tree, (path) => path === 'src').map((row) => [row.node.path, row.expanded])).toEqual([
      ['src', true],
      ['src/app', false],
      ['src/index.ts', false],
      ['README.md', false],
    ]);
    expect(visibleRows(tree, (path) => open.has(path))).toHaveLength(5);
    expect(ancestorDirs('top.txt')).toEqual([]);
  });
});

describe('the path filter', () => {
  it.each([
    ['ab', 'src/a_b.ts', [4, 6]],
    ['app main', 'src/app/main.ts', [4, 5, 6, 8, 9, 10, 11]],
    ['MAIN', 'src/app/main.ts', [8, 9, 10, 11]],
    ['', 'anything', []],
  ])('%j matches %s at %j', (query, path, indices) => {
    expect(matchPath(query, path)?.indices).toEqual(indices);
  });

  it.each([
    ['ba', 'src/a_b.ts'],
    ['xyz', 'src/app/main.ts'],
  ])('%j does not match %s', (query, path) => {
    expect(matchPath(query, path)).toBeNull();
  });

  it('ranks name matches and runs first, shorter paths on ties, and cuts the list', () => {
    const ranked = matchPaths(['docs/main-notes.md', 'src/m/a/i/n.ts', 'main.ts', 'src/main.ts'], 'main');
    expect(ranked.map((match) => match.path)).toEqual(['main.ts', 'src/main.ts', 'docs/main-notes.md', 'src/m/a/i/n.ts']);
    const many = Array.from({ length: 400 }, (_, i) => `f${i}.ts`);
    expect(matchPaths(many, 'f', 300)).toHaveLength(300);
  });

  it.each([
    [0, 'No files match'],
    [1, '1 file matches'],
    [7, '7 files match'],
    [300, '300+ files match'],
  ])('with %i matches the status reads %j', (count, text) => {
    expect(matchStatus(count)).toBe(text);
  });

  it('marks consecutive matched characters of the row name as one run', () => {
    // "src/zip-codes.ts": the name starts at 4; matched z, i, p, c.
    expect(markedRuns([4, 5, 6, 8], 4, 16)).toEqual([[0, 3], [4, 5]]);
    expect(markedRuns([0, 1, 9], 4, 8)).toEqual([]);
  });
});

describe('the code viewer', () => {
  it.each([
    ['src/index.ts', null],
    ['docs/Design notes – Überblick.md', null],
    ['..hidden/x', null],
    ['../../x', 'A file path cannot contain "." or ".." segments.'],
    ['a/./b', 'A file path cannot contain "." or ".." segments.'],
    ['a/..', 'A file path cannot contain "." or ".." segments.'],
    ['/etc/passwd', 'A file path must be relative to the repo.'],
    ['C:/Windows/win.ini', 'A file path must be relative to the repo.'],
    ['a\\b.txt', 'A file path cannot contain a backslash.'],
  ])('a path %j from the address is %j', (path, refusal) => {
    expect(refusedPath(path)).toBe(refusal);
  });

  it.each([
    ['a\nb\n', false, ['a', 'b']],
    ['a\nb', false, ['a', 'b']],
    ['', false, ['']],
    ['\n', false, ['']],
    ['a\n\n', false, ['a', '']],
    ['binary', true, []],
  ])('%j (binary %s) has the lines %j', (content, binary, lines) => {
    expect(fileLines({ content, binary })).toEqual(lines);
  });

  it.each([
    ['120', 200, 120],
    ['0', 200, 1],
    ['-5', 200, 1],
    ['99999', 200, 200],
    ['7.9', 200, 7],
    ['', 200, null],
    ['x', 200, null],
  ])('"Go to line" with %j of %i lines selects %j', (typed, count, line) => {
    expect(goToLine(typed, count)).toBe(line);
  });

  it('describes a file by its size, lines and language', () => {
    expect(fileMeta({ size: 2048, binary: false }, 1, 'typescript')).toBe('2.0 KB · 1 line · typescript');
    expect(fileMeta({ size: 70, binary: true }, 0, null)).toBe('70 B');
  });
});
