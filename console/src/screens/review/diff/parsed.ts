// Parsed diffs remembered by their text, so every view of the same diff (the conversation's
// block, the workspace tab, a remount) shares one parse and so one highlighting per hunk.
import { parseUnifiedDiff, type DiffFile } from './parse';

/** Diff texts remembered at most; the least recently used goes first. */
export const PARSED_DIFFS_KEPT = 8;

const parsed = new Map<string, readonly DiffFile[]>();

/** The files of a diff text, parsed once while it is among the recently used; never change them. */
export function parsedDiff(text: string): readonly DiffFile[] {
  const known = parsed.get(text);
  if (known !== undefined) {
    parsed.delete(text);
    parsed.set(text, known);
    return known;
  }
  const files = parseUnifiedDiff(text);
  parsed.set(text, files);
  if (parsed.size > PARSED_DIFFS_KEPT) parsed.delete(parsed.keys().next().value!);
  return files;
}
