// Pure pieces of the code viewer: which path may be asked for, the lines of a file, its
// header text and the "Go to line" clamp.
import type { RepoFile } from '../../records';
import { formatBytes } from '../../frame/format';

export function lineAnchor(line: number): string {
  return `code-L${line}`;
}

/**
 * Why a path taken from the address cannot be asked for, or null when it can. The Supervisor
 * confines reads to the repo; the page still never sends a path that climbs out of it.
 */
export function refusedPath(path: string): string | null {
  if (path.includes('\\')) return 'A file path cannot contain a backslash.';
  if (path.startsWith('/') || /^[A-Za-z]:/.test(path)) return 'A file path must be relative to the repo.';
  if (path.split('/').some((segment) => segment === '..' || segment === '.')) {
    return 'A file path cannot contain "." or ".." segments.';
  }
  if (path.includes('\0')) return 'A file path cannot contain a NUL character.';
  return null;
}

/** The file's lines; a final line break does not add an empty line, and a binary file has none. */
export function fileLines(file: Pick<RepoFile, 'binary' | 'content'>): string[] {
  if (file.binary) return [];
  const lines = file.content.split('\n');
  if (lines.length > 1 && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

export function fileMeta(file: Pick<RepoFile, 'binary' | 'size'>, lineCount: number, language: string | null): string {
  let text = formatBytes(file.size);
  if (!file.binary) text += ` · ${lineCount} ${lineCount === 1 ? 'line' : 'lines'}`;
  if (language !== null) text += ` · ${language}`;
  return text;
}

/** The line "Go to line" selects for what was typed, or null when it is not a number. */
export function goToLine(typed: string, lineCount: number): number | null {
  const value = Math.trunc(Number(typed));
  if (typed.trim() === '' || !Number.isFinite(value) || lineCount < 1) return null;
  return Math.min(lineCount, Math.max(1, value));
}

export function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

function escapeAttribute(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

/** Rows per block of the code view; each block is laid out only when it comes near the screen. */
export const ROWS_PER_BLOCK = 500;

/**
 * The rows of a file as one HTML text: per line its anchor id, a line-number link (out of the
 * tab order) and the line's own HTML, a space for an empty line; rows grouped in blocks that
 * the browser skips until they come into view. One string parses far faster than tens of
 * thousands of rendered elements. `lineHtml` holds escaped or highlighted HTML; `lineHref`
 * gives the link of line n.
 */
export function linesHtml(lineHtml: readonly string[], lineHref: (n: number) => string): string {
  const parts: string[] = [];
  lineHtml.forEach((html, i) => {
    const n = i + 1;
    if (i % ROWS_PER_BLOCK === 0) {
      const rows = Math.min(ROWS_PER_BLOCK, lineHtml.length - i);
      parts.push(`${i === 0 ? '' : '</div>'}<div class="codeview__block" style="contain-intrinsic-size:auto ${rows * 1.5}em">`);
    }
    parts.push(
      `<div id="${lineAnchor(n)}" class="codeview__line"><a class="codeview__num" href="${escapeAttribute(lineHref(n))}" tabindex="-1" aria-label="Line ${n}">${n}</a><span class="codeview__code">${html === '' ? ' ' : html}</span></div>`,
    );
  });
  if (parts.length > 0) parts.push('</div>');
  return parts.join('');
}
