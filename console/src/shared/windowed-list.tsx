// The element of a windowed list (see windowed-rows.ts): the items of each run drawn, a gap
// element for the rows between two runs, the padding for those above and below. One list of
// children, so an item that moves to another run keeps its element (and the focus).
import type { CSSProperties, ReactNode, RefObject } from 'react';
import { GAP_ATTRIBUTE, type WindowedRows } from './windowed-rows';

export interface WindowedListProps<T> {
  as: 'ul' | 'ol' | 'div';
  className: string;
  listRef: RefObject<HTMLElement | null>;
  rows: WindowedRows;
  items: readonly T[];
  /** One item, with its own key. */
  render: (item: T) => ReactNode;
  /** More of the list's own style (a grid's columns). */
  style?: CSSProperties;
}

export function WindowedList<T>({ as: Tag, className, listRef, rows, items, render, style }: WindowedListProps<T>) {
  const Gap = Tag === 'div' ? 'div' : 'li';
  const children = rows.runs.flatMap((run, i) => [
    ...(i > 0 ? [<Gap key={`gap:${run.from}`} {...{ [GAP_ATTRIBUTE]: '' }} className="window-gap" aria-hidden="true" style={{ height: run.spaceBefore }} />] : []),
    ...items.slice(run.from, run.to).map(render),
  ]);
  return (
    <Tag
      ref={listRef as never}
      className={className}
      style={{ ...style, paddingTop: rows.paddingTop, paddingBottom: rows.paddingBottom }}
      onFocus={rows.onFocus}
      onBlur={rows.onBlur}
    >
      {children}
    </Tag>
  );
}
