// A diff as a collapsible list of files, each a unified or side-by-side table of its hunks.
import { memo, useEffect, useMemo, useState, type CSSProperties, type ReactNode } from 'react';
import { Badge, Button, type Tone } from '../../../look';
import { codeRoute } from '../../../frame';
import { markBidiControlsHtml, showBidiControls } from '../../../shared/bidi';
import { HEAD_CHARS } from '../../../shared/bounded-text';
import { OutsideText } from '../../../shared/outside-text';
import { SafeName } from '../../../shared/safe-name';
import { highlightHunk, languageForPath } from './highlight';
import { COLLAPSE_THRESHOLD, readDiffLayout, writeDiffLayout, type DiffLayout } from './layout';
import { parsedDiff } from './parsed';
import { diffTotals, splitRows, type DiffFile, type DiffHunk, type DiffLine, type DiffStatus } from './parse';

const STATUS_TONES: Readonly<Record<Exclude<DiffStatus, 'modified'>, Tone>> = {
  added: 'success',
  deleted: 'danger',
  renamed: 'info',
  copied: 'info',
};

const SIGNS: Readonly<Record<DiffLine['kind'], string>> = { add: '+', del: '-', context: ' ', note: '\\' };

/** Line comments on a diff file: a click on a line's number, and what to show after a line. */
export interface DiffNotes {
  onLine: (line: DiffLine) => void;
  after: (line: DiffLine) => ReactNode;
}

export interface DiffFileBlockProps {
  file: DiffFile;
  layout: DiffLayout;
  repo?: string | null;
  taskId?: string | null;
  notes?: DiffNotes;
}

/**
 * The code cell's content: the highlighted HTML (highlight.js spans and escaped text only) with
 * direction controls shown, a very long line as bounded plain text, or a note.
 */
function Code({ line, html }: { line: DiffLine; html: string }) {
  if (line.kind === 'note') return <SafeName text={line.text} />;
  if (line.text.length > HEAD_CHARS) return <OutsideText as="span" className="safe-name" text={showBidiControls(line.text)} />;
  // An empty line keeps one space so its row keeps its height.
  return <span className="safe-name" dangerouslySetInnerHTML={{ __html: html === '' ? ' ' : markBidiControlsHtml(html) }} />;
}

function HunkHead({ hunk, span }: { hunk: DiffHunk; span: number }) {
  return (
    <tr className="diff__hunk">
      <td colSpan={span}>{hunk.header}</td>
    </tr>
  );
}

function UnifiedHunk({ hunk, language, notes }: { hunk: DiffHunk; language: string | null; notes?: DiffNotes }) {
  const html = highlightHunk(hunk, language);
  return (
    <tbody>
      <HunkHead hunk={hunk} span={4} />
      {hunk.lines.map((line, index) => {
        const after = notes?.after(line);
        return (
          <UnifiedRow key={index} line={line} html={html[index] ?? ''} notes={notes} after={after} />
        );
      })}
    </tbody>
  );
}

function UnifiedRow({ line, html, notes, after }: { line: DiffLine; html: string; notes?: DiffNotes; after: ReactNode }) {
  const commentable = notes !== undefined && line.kind !== 'note' && line.newNo !== null;
  return (
    <>
      <tr className={`diff__row--${line.kind}`}>
        <td className="diff__num">{line.oldNo ?? ''}</td>
        <td className="diff__num">
          {commentable ? (
            <button type="button" aria-label={`Comment on line ${line.newNo}`} onClick={() => notes.onLine(line)}>
              {line.newNo}
            </button>
          ) : (
            (line.newNo ?? '')
          )}
        </td>
        <td className="diff__sign" aria-hidden="true">
          {SIGNS[line.kind]}
        </td>
        <td className="diff__code">
          <Code line={line} html={html} />
        </td>
      </tr>
      {after !== undefined && after !== null && after !== false ? (
        <tr className="diff__notes">
          <td colSpan={4}>{after}</td>
        </tr>
      ) : null}
    </>
  );
}

function SplitCells({ line, html, number }: { line: DiffLine | null; html: string; number: number | null }) {
  if (line === null) {
    return (
      <>
        <td className="diff__num diff__cell--empty" />
        <td className="diff__code diff__cell--empty" />
      </>
    );
  }
  return (
    <>
      <td className={`diff__num diff__cell--${line.kind}`}>{number ?? ''}</td>
      <td className={`diff__code diff__cell--${line.kind}`}>
        <Code line={line} html={html} />
      </td>
    </>
  );
}

function SplitHunk({ hunk, language }: { hunk: DiffHunk; language: string | null }) {
  const html = highlightHunk(hunk, language);
  const htmlOf = new Map(hunk.lines.map((line, index) => [line, html[index] ?? '']));
  return (
    <tbody>
      <HunkHead hunk={hunk} span={4} />
      {splitRows(hunk).map((row, index) => (
        <tr key={index}>
          <SplitCells line={row.left} html={row.left === null ? '' : htmlOf.get(row.left)!} number={row.left?.oldNo ?? null} />
          <SplitCells line={row.right} html={row.right === null ? '' : htmlOf.get(row.right)!} number={row.right?.newNo ?? null} />
        </tr>
      ))}
    </tbody>
  );
}

/** Lines a file shows when it opens: its hunk lines, or nothing when it starts collapsed or binary. */
function openLines(file: DiffFile): number {
  if (file.binary || file.additions + file.deletions > COLLAPSE_THRESHOLD) return 1;
  return 1 + file.hunks.reduce((sum, hunk) => sum + hunk.lines.length + 1, 0);
}

/** Lines rendered in the first frame: more than a screenful, few enough to paint at once. */
export const FIRST_FRAME_LINES = 600;
/** Lines rendered in each later frame, until every file is in. */
export const LINES_PER_FRAME = 1500;

/** How many files, from `from` on, fit into one frame's lines (always at least one). */
function filesInFrame(files: readonly DiffFile[], from: number): number {
  const budget = from === 0 ? FIRST_FRAME_LINES : LINES_PER_FRAME;
  let lines = 0;
  let end = from;
  while (end < files.length && (end === from || lines + openLines(files[end]!) <= budget)) {
    lines += openLines(files[end]!);
    end++;
  }
  return end;
}

// The browser lays out and paints only the files near the viewport; the rest keep a rough size.
const OFFSCREEN_SKIP: CSSProperties = { contentVisibility: 'auto', containIntrinsicSize: 'auto 320px' };

function FileTitle({ file }: { file: DiffFile }) {
  if ((file.status === 'renamed' || file.status === 'copied') && file.oldPath !== null && file.newPath !== null) {
    return (
      <>
        <SafeName text={file.oldPath} /> → <SafeName text={file.newPath} />
      </>
    );
  }
  return <SafeName text={file.path} />;
}

/** One file of a diff: a header that folds it, and its hunks in the given layout. */
export function DiffFileBlock({ file, layout, repo, taskId, notes }: DiffFileBlockProps) {
  const [expanded, setExpanded] = useState(() => file.additions + file.deletions <= COLLAPSE_THRESHOLD);
  const shown: DiffLayout = layout === 'unified' || notes !== undefined ? 'unified' : 'split';
  const language = languageForPath(file.path);
  return (
    <section className="diff__file" style={OFFSCREEN_SKIP}>
      <div className="diff__file-head">
        <button type="button" aria-expanded={expanded} onClick={() => setExpanded((value) => !value)}>
          <span aria-hidden="true">{expanded ? '▾' : '▸'}</span>
          <span className="diff__path">
            <FileTitle file={file} />
          </span>
          {file.status !== 'modified' ? <Badge tone={STATUS_TONES[file.status]}>{file.status}</Badge> : null}
          {file.modeChange !== null ? <Badge>mode {file.modeChange}</Badge> : null}
          <span className="diff__add">+{file.additions}</span>
          <span className="diff__del">−{file.deletions}</span>
        </button>
        {repo ? (
          <a
            className="diff__open"
            href={codeRoute(repo, file.path, taskId ?? null)}
            aria-label={`Open ${showBidiControls(file.path)} in the code viewer`}
            title={`Open ${showBidiControls(file.path)} in the code viewer, as it is in ${showBidiControls(repo)}`}
          >
            Open
          </a>
        ) : null}
      </div>
      {!expanded || (file.hunks.length === 0 && !file.binary) ? null : file.binary ? (
        <p className="diff__note">Binary file not shown.</p>
      ) : (
        // Focusable so that a keyboard can scroll a wide file sideways.
        <div className="diff__scroll" tabIndex={0} role="region" aria-label={`Changes to ${showBidiControls(file.path)}`}>
          <table className={`diff__table diff__table--${shown}`}>
            {shown === 'split' ? (
              <colgroup>
                <col className="diff__num-col" />
                <col />
                <col className="diff__num-col" />
                <col />
              </colgroup>
            ) : null}
            {file.hunks.map((hunk, index) =>
              shown === 'split' ? (
                <SplitHunk key={index} hunk={hunk} language={language} />
              ) : (
                <UnifiedHunk key={index} hunk={hunk} language={language} notes={notes} />
              ),
            )}
          </table>
        </div>
      )}
    </section>
  );
}

export interface DiffViewProps {
  text: string;
  repo?: string | null;
  taskId?: string | null;
}

/** A whole diff: the totals, the layout switch and one block per file (re-rendered only when its inputs change). */
export const DiffView = memo(function DiffView({ text, repo, taskId }: DiffViewProps) {
  const files = useMemo(() => parsedDiff(text), [text]);
  const totals = useMemo(() => diffTotals(files), [files]);
  // The stored choice, or the one made here when storage would not keep it.
  const [layout, setLayout] = useState<DiffLayout>(() => readDiffLayout());
  // A big diff is rendered a frame's worth of lines at a time, so its first files paint at once.
  const [reveal, setReveal] = useState({ files, count: filesInFrame(files, 0) });
  const shown = reveal.files === files ? reveal.count : filesInFrame(files, 0);
  useEffect(() => {
    if (shown >= files.length) return;
    // After the next frame is painted, the next frame's worth of files.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setReveal({ files, count: filesInFrame(files, shown) }), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [files, shown]);
  if (files.length === 0) return <p className="muted">Empty diff.</p>;
  const choose = (next: DiffLayout) => {
    writeDiffLayout(next);
    setLayout(next);
  };
  return (
    <div className="diff">
      <div className="diff__toolbar">
        <span className="diff__stats">{files.length === 1 ? '1 file changed' : `${files.length} files changed`}</span>
        <span className="diff__add">+{totals.additions}</span>
        <span className="diff__del">−{totals.deletions}</span>
        <div role="group" aria-label="Diff layout">
          {(
            [
              ['unified', 'Unified'],
              ['split', 'Side by side'],
            ] as const
          ).map(([value, label]) => (
            <Button
              key={value}
              size="sm"
              variant={layout === value ? 'secondary' : 'ghost'}
              aria-pressed={layout === value}
              onClick={() => choose(value)}
            >
              {label}
            </Button>
          ))}
        </div>
      </div>
      {files.slice(0, shown).map((file, index) => (
        <DiffFileBlock key={`${index}:${file.path}`} file={file} layout={layout} repo={repo} taskId={taskId} />
      ))}
    </div>
  );
});
