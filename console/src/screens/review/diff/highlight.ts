// Syntax highlighting with highlight.js: its core and exactly the grammars the console knows.
// The only HTML that leaves this module is highlight.js's own <span class> output and escaped text.
import hljs from 'highlight.js/lib/core';
import bash from 'highlight.js/lib/languages/bash';
import c from 'highlight.js/lib/languages/c';
import cpp from 'highlight.js/lib/languages/cpp';
import css from 'highlight.js/lib/languages/css';
import dockerfile from 'highlight.js/lib/languages/dockerfile';
import go from 'highlight.js/lib/languages/go';
import ini from 'highlight.js/lib/languages/ini';
import java from 'highlight.js/lib/languages/java';
import javascript from 'highlight.js/lib/languages/javascript';
import json from 'highlight.js/lib/languages/json';
import markdown from 'highlight.js/lib/languages/markdown';
import python from 'highlight.js/lib/languages/python';
import rust from 'highlight.js/lib/languages/rust';
import sql from 'highlight.js/lib/languages/sql';
import typescript from 'highlight.js/lib/languages/typescript';
import xml from 'highlight.js/lib/languages/xml';
import yaml from 'highlight.js/lib/languages/yaml';
import type { DiffHunk } from './parse';

const GRAMMARS = { bash, c, cpp, css, dockerfile, go, ini, java, javascript, json, markdown, python, rust, sql, typescript, xml, yaml };

/** A language the highlighter knows. */
export type Language = keyof typeof GRAMMARS;

/** The registered languages, in registration order. */
export const LANGUAGES = Object.keys(GRAMMARS) as Language[];

for (const name of LANGUAGES) hljs.registerLanguage(name, GRAMMARS[name]);

/** Texts longer than this many lines are shown escaped, without highlighting. */
export const MAX_HIGHLIGHT_LINES = 20_000;
/** A text with a longer line is not highlighted either: such a line is data, not code to read. */
export const MAX_HIGHLIGHT_LINE = 4000;

/** Replaces "&", "<" and ">" by their entities; nothing else. */
export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

const EXTENSIONS: Readonly<Record<string, Language>> = {
  sh: 'bash', bash: 'bash', zsh: 'bash',
  c: 'c', h: 'c',
  cc: 'cpp', cpp: 'cpp', hpp: 'cpp',
  css: 'css', scss: 'css',
  go: 'go',
  toml: 'ini', ini: 'ini', cfg: 'ini',
  java: 'java', kt: 'java',
  js: 'javascript', mjs: 'javascript', cjs: 'javascript', jsx: 'javascript',
  json: 'json', jsonc: 'json',
  md: 'markdown',
  py: 'python',
  rs: 'rust',
  sql: 'sql',
  ts: 'typescript', mts: 'typescript', cts: 'typescript', tsx: 'typescript',
  html: 'xml', xml: 'xml', svg: 'xml', vue: 'xml',
  yml: 'yaml', yaml: 'yaml',
};

/** The language of a file by its name, or null. */
export function languageForPath(path: string): Language | null {
  const name = path.slice(path.lastIndexOf('/') + 1);
  if (name.toLowerCase().startsWith('dockerfile')) return 'dockerfile';
  const dot = name.lastIndexOf('.');
  if (dot < 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  return Object.hasOwn(EXTENSIONS, extension) ? EXTENSIONS[extension]! : null;
}

const TAG_OR_BREAK = /(<span[^>]*>|<\/span>|\n)/;

/** Cuts highlighted HTML into lines, closing the spans open at each line break and reopening them after it. */
export function splitHighlightedLines(html: string): string[] {
  const lines: string[] = [];
  const open: string[] = [];
  let line = '';
  for (const piece of html.split(TAG_OR_BREAK)) {
    if (piece === '\n') {
      lines.push(line + '</span>'.repeat(open.length));
      line = open.join('');
    } else if (piece.startsWith('<span')) {
      open.push(piece);
      line += piece;
    } else if (piece === '</span>') {
      open.pop();
      line += piece;
    } else {
      line += piece;
    }
  }
  lines.push(line);
  return lines;
}

const escapeAll = (lines: readonly string[]) => lines.map(escapeHtml);

/**
 * One balanced HTML fragment per line. The lines are highlighted as one text so that comments
 * and strings spanning lines are coloured right; any failure falls back to the escaped text.
 */
export function highlightLines(lines: readonly string[], language: string | null): string[] {
  if (
    language === null ||
    lines.length > MAX_HIGHLIGHT_LINES ||
    lines.some((line) => line.length > MAX_HIGHLIGHT_LINE) ||
    hljs.getLanguage(language) === undefined
  ) {
    return escapeAll(lines);
  }
  try {
    const html = hljs.highlight(lines.join('\n'), { language, ignoreIllegals: true }).value;
    const result = splitHighlightedLines(html);
    return result.length === lines.length ? result : escapeAll(lines);
  } catch {
    return escapeAll(lines);
  }
}

const HUNK_CACHE = new WeakMap<DiffHunk, Map<string, readonly string[]>>();

/**
 * The HTML of every line of a hunk, by the line's index (notes get an empty string). The old and
 * the new side are highlighted as two texts; remembered per hunk and language.
 */
export function highlightHunk(hunk: DiffHunk, language: string | null): readonly string[] {
  const key = language ?? '';
  let byLanguage = HUNK_CACHE.get(hunk);
  const known = byLanguage?.get(key);
  if (known !== undefined) return known;
  const oldSide: string[] = [];
  const newSide: string[] = [];
  for (const line of hunk.lines) {
    if (line.kind === 'context' || line.kind === 'del') oldSide.push(line.text);
    if (line.kind === 'context' || line.kind === 'add') newSide.push(line.text);
  }
  // Without deletions the old side is only the context, which the new side already colours.
  const hasDeletions = hunk.lines.some((line) => line.kind === 'del');
  const newHtml = highlightLines(newSide, language);
  const oldHtml = hasDeletions ? highlightLines(oldSide, language) : [];
  let oldAt = 0;
  let newAt = 0;
  const result = hunk.lines.map((line) => {
    switch (line.kind) {
      case 'del':
        return oldHtml[oldAt++] ?? '';
      case 'add':
        return newHtml[newAt++] ?? '';
      case 'context':
        oldAt++;
        return newHtml[newAt++] ?? '';
      default:
        return '';
    }
  });
  if (byLanguage === undefined) {
    byLanguage = new Map();
    HUNK_CACHE.set(hunk, byLanguage);
  }
  byLanguage.set(key, result);
  return result;
}
