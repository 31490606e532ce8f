// A large multi-file diff of realistic code in several languages, for the diff benches.

const SAMPLES: Record<string, string[]> = {
  ts: [
    "import { useMemo, useState } from 'react';",
    '/** Sums the numbers of a list, skipping what is not finite. */',
    'export function total(values: readonly number[]): number {',
    '  let sum = 0;',
    '  for (const value of values) if (Number.isFinite(value)) sum += value;',
    '  return sum; // the plain sum',
    '}',
    "const label = `Total: ${total([1, 2, 3])} items`;",
  ],
  py: [
    'import os',
    'def load(path: str) -> dict:',
    '    """Reads a settings file.',
    '    Missing files give an empty dict."""',
    '    if not os.path.exists(path):',
    '        return {}',
    "    with open(path, encoding='utf-8') as f:",
    '        return parse(f.read())  # parse it',
  ],
  css: ['.card {', '  display: flex;', '  color: var(--text);', '  /* spacing */', '  padding: 4px 8px;', '}', '.card:hover { color: #222; }', ''],
  go: [
    'package main',
    'import "fmt"',
    '// Greet says hello.',
    'func Greet(name string) string {',
    '\treturn fmt.Sprintf("hello, %s", name)',
    '}',
    'var count = 42',
    '',
  ],
  md: ['# Title', '', 'Some *emphasis* and `code`.', '- one', '- two', '```sh', 'npm test', '```'],
};

/** A git diff of about `lines` hunk lines over files of `perFile` lines each. */
export function bigDiff(lines = 10_000, perFile = 400): string {
  const kinds = Object.keys(SAMPLES);
  const out: string[] = [];
  let written = 0;
  for (let file = 0; written < lines; file++) {
    const ext = kinds[file % kinds.length]!;
    const sample = SAMPLES[ext]!;
    const path = `src/module-${file}/file-${file}.${ext}`;
    const count = Math.min(perFile, lines - written);
    const body: string[] = [];
    let oldCount = 0;
    let newCount = 0;
    for (let i = 0; i < count; i++) {
      const text = sample[i % sample.length]!;
      const kind = i % 10;
      if (kind === 3) {
        body.push(`-${text}`);
        oldCount++;
      } else if (kind === 4 || kind === 5) {
        body.push(`+${text}`);
        newCount++;
      } else {
        body.push(` ${text}`);
        oldCount++;
        newCount++;
      }
    }
    out.push(`diff --git a/${path} b/${path}`, `--- a/${path}`, `+++ b/${path}`, `@@ -1,${oldCount} +1,${newCount} @@`, ...body);
    written += count;
  }
  return `${out.join('\n')}\n`;
}
