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
