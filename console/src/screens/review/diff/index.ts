// Diffs and code highlighting: the unified-diff parser, highlight.js line by line, and the diff view.
export { parseUnifiedDiff, diffTotals, splitRows } from './parse';
export type { DiffFile, DiffHunk, DiffLine, DiffLineKind, DiffStatus, SplitRow } from './parse';
export { PARSED_DIFFS_KEPT, parsedDiff } from './parsed';
export { decodeQuoted, gitHeaderPaths, headerPath, unquoteName } from './paths';
export {
  LANGUAGES,
  MAX_HIGHLIGHT_LINES,
  escapeHtml,
  highlightHunk,
  highlightLines,
  languageForPath,
  splitHighlightedLines,
} from './highlight';
export type { Language } from './highlight';
export { DiffView, DiffFileBlock } from './diff-view';
export type { DiffFileBlockProps, DiffNotes, DiffViewProps } from './diff-view';
export { COLLAPSE_THRESHOLD, DIFF_LAYOUT_KEY, readDiffLayout, writeDiffLayout } from './layout';
export type { DiffLayout } from './layout';
export { Tabs } from './tabs';
export type { TabEntry, TabsProps } from './tabs';
