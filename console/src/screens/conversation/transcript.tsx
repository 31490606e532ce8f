// The scrolling log of a task's timeline. It follows the newest row while the user is at the
// bottom, and renders only the newest rows until the user scrolls up for earlier ones, so a
// long session opens as fast as a short one.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Task } from '../../records';
import type { TimelineBlock } from './model';
import { blockRunning, TimelineRow } from './blocks/timeline-block';
import { outsideName } from '../../shared';

export interface TranscriptProps {
  task: Task;
  blocks: readonly TimelineBlock[];
  runningSteps: ReadonlySet<string>;
  onReview?: () => void;
}

/** Rows rendered at first, and added each time the user reaches the top. */
export const ROWS_AT_FIRST = 40;
export const ROWS_MORE = 200;
/** Closer than this to the bottom counts as at the bottom. */
const FOLLOW_SLACK_PX = 80;
const EARLIER_SLACK_PX = 300;

export function Transcript({ task, blocks, runningSteps, onReview }: TranscriptProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const following = useRef(true);
  const [shown, setShown] = useState({ taskId: task.id, rows: ROWS_AT_FIRST });
  const rows = shown.taskId === task.id ? shown.rows : ROWS_AT_FIRST;
  // The distance from the bottom to keep when earlier rows are added above.
  const anchor = useRef<number | null>(null);

  // Scrolling to the end reads the content's height, which lays the page out: done at most once
  // a frame, just before the frame's own layout, however many changes arrive in between.
  const frame = useRef<number | null>(null);
  const toBottom = useCallback(() => {
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      const element = scroller.current;
      if (element !== null && following.current) element.scrollTop = element.scrollHeight;
    });
  }, []);
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  useLayoutEffect(() => {
    following.current = true;
  }, [task.id]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (element !== null && anchor.current !== null) {
      element.scrollTop = element.scrollHeight - anchor.current;
      anchor.current = null;
      return;
    }
    if (following.current) toBottom();
  }, [blocks, rows, toBottom]);

  useEffect(() => {
    const inner = content.current;
    if (inner === null || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (following.current) toBottom();
    });
    observer.observe(inner);
    return () => observer.disconnect();
  }, [toBottom]);

  // While the user reads above the end, rows above the view are kept, so nothing moves under them.
  const firstRow = useRef<{ taskId: string; start: number } | null>(null);
  let start = Math.max(0, blocks.length - rows);
  const before = firstRow.current;
  if (!following.current && before !== null && before.taskId === task.id) start = Math.min(start, before.start);
  useLayoutEffect(() => {
    firstRow.current = { taskId: task.id, start };
  });
  const showEarlier = () => {
    const element = scroller.current;
    if (element !== null) anchor.current = element.scrollHeight - element.scrollTop;
    setShown({ taskId: task.id, rows: blocks.length - start + ROWS_MORE });
  };

  const onScroll = () => {
    const element = scroller.current;
    // A scroll while the view is about to be moved to the end is the content growing, not the user.
    if (element === null || frame.current !== null) return;
    following.current = element.scrollHeight - element.scrollTop - element.clientHeight < FOLLOW_SLACK_PX;
    if (start > 0 && element.scrollTop < EARLIER_SLACK_PX && anchor.current === null) showEarlier();
  };

  return (
    <div
      ref={scroller}
      className="thread"
      role="log"
      aria-live="polite"
      aria-label={outsideName(`Transcript of ${task.title}`)}
      onScroll={onScroll}
      onWheel={(event) => {
        if (event.deltaY < 0) following.current = false;
      }}
    >
      <h2 className="pk-sr-only">Transcript</h2>
      <div ref={content} className="thread__rows">
        {start > 0 ? (
          <button type="button" className="link-button" onClick={showEarlier}>
            Show {start} earlier
          </button>
        ) : null}
        {blocks.slice(start).map((block) => (
          <TimelineRow
            key={block.key}
            block={block}
            running={blockRunning(block, runningSteps)}
            task={task}
            onReview={onReview}
          />
        ))}
      </div>
    </div>
  );
}
