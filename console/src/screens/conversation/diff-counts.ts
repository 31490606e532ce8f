// File and line counts of a diff text for the transcript's diff rows.
import { diffTotals, parseUnifiedDiff } from '../review/diff/parse';

export interface DiffCounts {
  files: number;
  additions: number;
  deletions: number;
}

export function diffCounts(text: string): DiffCounts {
  const files = parseUnifiedDiff(text);
  return { files: files.length, ...diffTotals(files) };
}
