// Unified diffs (git's and plain ones) read into files, hunks and numbered lines.
import { gitHeaderPaths, headerPath, unquoteName } from './paths';

export type DiffLineKind = 'add' | 'del' | 'context' | 'note';

/** One line of a hunk; `add` has only a new number, `del` only an old one, a note neither. */
export interface DiffLine {
  kind: DiffLineKind;
  text: string;
  oldNo: number | null;
  newNo: number | null;
}

/** One "@@" section; a count the header leaves out is 1. */
export interface DiffHunk {
  header: string;
  oldStart: number;
  oldLines: number;
  newStart: number;
  newLines: number;
  section: string;
  lines: DiffLine[];
}

export type DiffStatus = 'modified' | 'added' | 'deleted' | 'renamed' | 'copied';

/** One file of a diff. */
export interface DiffFile {
  oldPath: string | null;
  newPath: string | null;
  path: string;
  status: DiffStatus;
  binary: boolean;
  modeChange: string | null;
  hunks: DiffHunk[];
  additions: number;
  deletions: number;
}

const HUNK_HEADER = /^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@ ?(.*)$/;

const newFile = (oldPath: string | null, newPath: string | null): DiffFile => ({
  oldPath,
  newPath,
  path: '',
  status: 'modified',
  binary: false,
  modeChange: null,
  hunks: [],
  additions: 0,
  deletions: 0,
});

function finish(file: DiffFile): void {
  if (file.status === 'modified') {
    if (file.oldPath === null && file.newPath !== null) file.status = 'added';
    else if (file.newPath === null && file.oldPath !== null) file.status = 'deleted';
    else if (file.oldPath !== file.newPath) file.status = 'renamed';
  }
  file.path = file.newPath ?? file.oldPath ?? '(unknown)';
  for (const hunk of file.hunks) {
    for (const line of hunk.lines) {
      if (line.kind === 'add') file.additions++;
      else if (line.kind === 'del') file.deletions++;
    }
  }
}

/** Applies a git extended header line to the file; false when the line is none of them. */
function gitHeader(file: DiffFile, line: string): boolean {
  const rest = (head: string) => (line.startsWith(head) ? line.slice(head.length) : null);
  let value: string | null;
  if (line.startsWith('new file mode')) {
    file.status = 'added';
    file.oldPath = null;
  } else if (line.startsWith('deleted file mode')) {
    file.status = 'deleted';
    file.newPath = null;
  } else if ((value = rest('rename from ')) !== null) {
    file.status = 'renamed';
    file.oldPath = unquoteName(value);
  } else if ((value = rest('rename to ')) !== null) {
    file.newPath = unquoteName(value);
  } else if ((value = rest('copy from ')) !== null) {
    file.status = 'copied';
    file.oldPath = unquoteName(value);
  } else if ((value = rest('copy to ')) !== null) {
    file.newPath = unquoteName(value);
  } else if ((value = rest('old mode ')) !== null) {
    file.modeChange = value;
  } else if ((value = rest('new mode ')) !== null) {
    file.modeChange = `${file.modeChange ?? '?'} → ${value}`;
  } else if (line.startsWith('Binary files ') || line === 'GIT binary patch') {
    file.binary = true;
  } else {
    return false;
  }
  return true;
}

/** The files of a unified diff; text without any file gives an empty list. */
export function parseUnifiedDiff(text: string): DiffFile[] {
  const files: DiffFile[] = [];
  let file: DiffFile | null = null;
  let hunk: DiffHunk | null = null;
  let oldLeft = 0;
  let newLeft = 0;
  let oldNo = 0;
  let newNo = 0;
  let skipping = false;

  const start = (next: DiffFile) => {
    if (file !== null) finish(file);
    files.push(next);
    file = next;
    hunk = null;
    oldLeft = 0;
    newLeft = 0;
  };

  const lines = text.split('\n');
  // The break that ends the text's last line opens no line of its own.
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();

  for (const raw of lines) {
    // One trailing CR per line, so a diff of a CRLF file (or a CRLF diff) keeps its hunks.
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    const current = hunk as DiffHunk | null;
    if (current !== null && (oldLeft > 0 || newLeft > 0)) {
      const sign = line[0];
      // A side whose count is spent takes no more lines: such a line falls through to the headers.
      if (sign === '+' && newLeft > 0) {
        current.lines.push({ kind: 'add', text: line.slice(1), oldNo: null, newNo: newNo++ });
        newLeft--;
        continue;
      }
      if (sign === '-' && oldLeft > 0) {
        current.lines.push({ kind: 'del', text: line.slice(1), oldNo: oldNo++, newNo: null });
        oldLeft--;
        continue;
      }
      if ((sign === ' ' || line === '') && oldLeft > 0 && newLeft > 0) {
        current.lines.push({ kind: 'context', text: line.slice(1), oldNo: oldNo++, newNo: newNo++ });
        oldLeft--;
        newLeft--;
        continue;
      }
      if (sign === '\\') {
        current.lines.push({ kind: 'note', text: line.slice(2), oldNo: null, newNo: null });
        continue;
      }
    } else if (current !== null && line.startsWith('\\')) {
      current.lines.push({ kind: 'note', text: line.slice(2), oldNo: null, newNo: null });
      continue;
    }

    if (line.startsWith('diff --git ')) {
      const { oldPath, newPath } = gitHeaderPaths(line.slice('diff --git '.length));
      start(newFile(oldPath, newPath));
      skipping = false;
      continue;
    }
    if (skipping) continue;
    if (line.startsWith('--- ')) {
      const oldPath = headerPath(line.slice(4), 'a/');
      const open = file as DiffFile | null;
      if (open === null || open.hunks.length > 0) start(newFile(oldPath, null));
      else open.oldPath = oldPath;
      continue;
    }
    const target = file as DiffFile | null;
    if (target === null) continue;
    if (line.startsWith('+++ ')) {
      target.newPath = headerPath(line.slice(4), 'b/');
      continue;
    }
    if (gitHeader(target, line)) {
      if (line === 'GIT binary patch') skipping = true;
      continue;
    }
    const match = HUNK_HEADER.exec(line);
    if (match !== null) {
      const [, oldStart, oldCount, newStart, newCount, section] = match;
      const next: DiffHunk = {
        header: line,
        oldStart: Number(oldStart),
        oldLines: oldCount === undefined ? 1 : Number(oldCount),
        newStart: Number(newStart),
        newLines: newCount === undefined ? 1 : Number(newCount),
        section: section ?? '',
        lines: [],
      };
      target.hunks.push(next);
      hunk = next;
      oldLeft = next.oldLines;
      newLeft = next.newLines;
      oldNo = next.oldStart;
      newNo = next.newStart;
    }
  }
  if (file !== null) finish(file);
  return files;
}

/** The sums of additions and deletions over the files. */
export function diffTotals(files: readonly DiffFile[]): { additions: number; deletions: number } {
  let additions = 0;
  let deletions = 0;
  for (const file of files) {
    additions += file.additions;
    deletions += file.deletions;
  }
  return { additions, deletions };
}

/** One row of the side-by-side table. */
export interface SplitRow {
  left: DiffLine | null;
  right: DiffLine | null;
}

/** Pairs a hunk's deletions with the additions that follow them, for the side-by-side table. */
export function splitRows(hunk: DiffHunk): SplitRow[] {
  const rows: SplitRow[] = [];
  let left: DiffLine[] = [];
  let right: DiffLine[] = [];
  const flush = () => {
    for (let i = 0; i < Math.max(left.length, right.length); i++) {
      rows.push({ left: left[i] ?? null, right: right[i] ?? null });
    }
    left = [];
    right = [];
  };
  for (const line of hunk.lines) {
    if (line.kind === 'del') {
      if (right.length > 0) flush();
      left.push(line);
    } else if (line.kind === 'add') {
      right.push(line);
    } else {
      flush();
      rows.push(line.kind === 'context' ? { left: line, right: line } : { left: line, right: null });
    }
  }
  flush();
  return rows;
}
