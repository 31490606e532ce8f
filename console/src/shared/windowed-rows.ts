// Long lists draw only the rows near the screen: a board of thousands of cards costs what a few
// screenfuls do, on the first visit, on every change and when the screen is left. The rows far
// away are space of their measured (or guessed) height, so the scroll bar stays true.
//
// The list is laid out by its own style (a grid or a column, with a gap between rows); the rows
// drawn are runs of its items, the space above and below is the list's padding, and a gap element
// stands for the rows between two runs. The row that holds the focus stays drawn wherever the
// page scrolls, so the focus never falls to the body, and so do the rows on either side of it:
// Tab and Shift+Tab always find the next row in the page, as in a whole list.
import { defaultRangeExtractor, useVirtualizer, type Range } from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FocusEvent, type RefObject } from 'react';

const FIRST_VIEW = 1200;

/** Marks the element that stands for the rows between two runs. */
export const GAP_ATTRIBUTE = 'data-window-gap';

export interface WindowedRowsOptions {
  /** How many items the list has. */
  count: number;
  /** A stable key of the item at an index (the focused item is found again by it). */
  keyOf: (index: number) => string;
  /** The element that scrolls the list. */
  scrollRef: RefObject<HTMLElement | null>;
  /** The list's own element: its children are the items drawn and the gap elements. */
  listRef: RefObject<HTMLElement | null>;
  /** A row's height before it was ever drawn. */
  estimate: number;
  /**
   * The narrowest an item may be: as many columns as fit, each at least this wide, as
   * `repeat(auto-fill, minmax(min, 1fr))` counts them (0: one column). The gaps are the list's own.
   */
  minItemWidth?: number;
  /** Rows drawn beyond the screen on each side. */
  overscan?: number;
}

export interface WindowRun {
  /** The first item of the run and the one after its last. */
  from: number;
  to: number;
  /** The gap element's height before the run (none before the first run). */
  spaceBefore: number;
}

export interface WindowedRows {
  runs: readonly WindowRun[];
  columns: number;
  /** The list's padding above the first run and below the last. */
  paddingTop: number;
  paddingBottom: number;
  /** For the list element: keep the row that holds the focus drawn. */
  onFocus: (event: FocusEvent<HTMLElement>) => void;
  onBlur: (event: FocusEvent<HTMLElement>) => void;
  /** Scrolls the item's row into view, as little as it takes. */
  scrollToItem: (index: number) => void;
}

interface Layout {
  columns: number;
  /** The space between two rows. */
  gap: number;
}

function px(value: string): number {
  const parsed = parseFloat(value);
  return Number.isFinite(parsed) ? parsed : 0;
}

function layoutOf(list: HTMLElement, minItemWidth: number): Layout {
  const style = getComputedStyle(list);
  const gap = px(style.rowGap);
  if (minItemWidth <= 0) return { columns: 1, gap };
  const width = list.clientWidth - px(style.paddingLeft) - px(style.paddingRight);
  const columnGap = px(style.columnGap);
  return { columns: Math.max(1, Math.floor((width + columnGap) / (minItemWidth + columnGap))), gap };
}

const sameLayout = (a: Layout, b: Layout) => a.columns === b.columns && a.gap === b.gap;

/** The list's items as the page should hold them now; see the file's note. */
export function useWindowedRows({
  count,
  keyOf,
  scrollRef,
  listRef,
  estimate,
  minItemWidth = 0,
  overscan = 3,
}: WindowedRowsOptions): WindowedRows {
  const [layout, setLayout] = useState<Layout>({ columns: 1, gap: 0 });
  const { columns, gap } = layout;
  // Where the list begins inside what scrolls: the heading and anything else above it.
  const [scrollMargin, setScrollMargin] = useState(0);
  const rows = Math.ceil(count / columns);

  // The focused item, by key: it keeps its row drawn after the list changes order.
  const focused = useRef<{ key: string; index: number } | null>(null);
  // Read by the range taken during this render, so kept current from the render on.
  const keyOfRef = useRef(keyOf);
  const shape = useRef({ count, columns });
  keyOfRef.current = keyOf;
  shape.current = { count, columns };
  // A new extractor whenever the focused item changes, so the range is taken again at once.
  const [focusTurn, setFocusTurn] = useState(0);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = defaultRangeExtractor(range);
      const held = focused.current;
      if (held === null) return indexes;
      const { count: n, columns: perRow } = shape.current;
      let index = held.index < n && keyOfRef.current(held.index) === held.key ? held.index : -1;
      for (let i = 0; index < 0 && i < n; i++) if (keyOfRef.current(i) === held.key) index = i;
      if (index < 0) return indexes;
      held.index = index;
      const row = Math.floor(index / perRow);
      const rows = new Set(indexes);
      for (let near = Math.max(0, row - 1); near <= Math.min(range.count - 1, row + 1); near++) rows.add(near);
      return rows.size === indexes.length ? indexes : [...rows].sort((a, b) => a - b);
    },
    [focusTurn],
  );

  const virtualizer = useVirtualizer({
    // Until the scroller is measured (and where it never is: markup made without a browser),
    // the rows of a tall screen's first view.
    initialRect: { width: 0, height: FIRST_VIEW },
    count: rows,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => estimate,
    gap,
    overscan,
    scrollMargin,
    rangeExtractor,
  });

  // The column count follows the list's width; rows of another width are measured anew.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return;
    const follow = () => {
      const next = layoutOf(list, minItemWidth);
      setLayout((current) => (sameLayout(current, next) ? current : next));
    };
    follow();
    if (typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(follow);
    observer.observe(list);
    return () => observer.disconnect();
  }, [listRef, minItemWidth]);
  const measuredColumns = useRef(columns);
  useLayoutEffect(() => {
    if (measuredColumns.current === columns) return;
    measuredColumns.current = columns;
    virtualizer.measure();
  }, [virtualizer, columns]);

  const items = virtualizer.getVirtualItems();
  const runs: WindowRun[] = [];
  let previousEnd = 0;
  for (let i = 0; i < items.length; i++) {
    const item = items[i]!;
    const from = item.index * columns;
    const to = Math.min(count, from + columns);
    const last = runs[runs.length - 1];
    if (last !== undefined && items[i - 1]!.index === item.index - 1) last.to = to;
    else runs.push({ from, to, spaceBefore: last === undefined ? 0 : Math.max(0, item.start - previousEnd - 2 * gap) });
    previousEnd = item.end;
  }
  const first = items[0];
  const paddingTop = first === undefined ? 0 : first.start - scrollMargin;
  const paddingBottom = first === undefined ? virtualizer.getTotalSize() : Math.max(0, virtualizer.getTotalSize() - (previousEnd - scrollMargin));

  // After every drawing: where the list begins, and the height of each row drawn (a grid row is
  // as tall as its first item, which the row stretches).
  const measureRows = useCallback(() => {
    const list = listRef.current;
    if (list === null) return;
    let item = -1;
    const { columns: perRow } = shape.current;
    for (const child of list.children) {
      if (child.hasAttribute(GAP_ATTRIBUTE)) continue;
      item += 1;
      const index = drawnIndex(item);
      if (index === null || index % perRow !== 0) continue;
      const height = (child as HTMLElement).offsetHeight;
      if (height > 0) virtualizer.resizeItem(index / perRow, height);
    }
  }, [listRef, virtualizer]);
  // The items drawn, in the order of the list's children.
  const drawn = useRef<readonly WindowRun[]>(runs);
  const drawnIndex = (position: number): number | null => {
    let left = position;
    for (const run of drawn.current) {
      if (left < run.to - run.from) return run.from + left;
      left -= run.to - run.from;
    }
    return null;
  };
  useLayoutEffect(() => {
    drawn.current = runs;
    const scroller = scrollRef.current;
    const list = listRef.current;
    if (scroller !== null && list !== null) {
      const margin = Math.round(list.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop);
      if (margin !== scrollMargin) setScrollMargin(margin);
    }
    measureRows();
  });
  // Rows that change height between drawings (details that arrived, a form that opened).
  useEffect(() => {
    const list = listRef.current;
    if (list === null || typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(() => measureRows());
    observer.observe(list);
    return () => observer.disconnect();
  }, [listRef, measureRows]);

  const onFocus = useCallback(
    (event: FocusEvent<HTMLElement>) => {
      const list = event.currentTarget;
      let child: Element | null = event.target;
      while (child !== null && child.parentElement !== list) child = child.parentElement;
      if (child === null || child.hasAttribute(GAP_ATTRIBUTE)) return;
      let position = 0;
      for (let sibling = child.previousElementSibling; sibling !== null; sibling = sibling.previousElementSibling) {
        if (!sibling.hasAttribute(GAP_ATTRIBUTE)) position += 1;
      }
      const index = drawnIndex(position);
      const key = index === null ? null : keyOfRef.current(index);
      if (key === (focused.current?.key ?? null)) return;
      focused.current = index === null || key === null ? null : { key, index };
      setFocusTurn((turn) => turn + 1);
    },
    // drawnIndex reads only refs.
    [],
  );
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    const list = event.currentTarget;
    // A move within the list is taken up by onFocus. Letting go now would redraw before the
    // focus arrives (the body holds it in between), and could take away the very row it goes to.
    if (event.relatedTarget instanceof Node && list.contains(event.relatedTarget)) return;
    // A window that loses the focus keeps its focused element: only a move elsewhere lets go.
    queueMicrotask(() => {
      if (focused.current === null || list.contains(document.activeElement)) return;
      focused.current = null;
      setFocusTurn((turn) => turn + 1);
    });
  }, []);

  const scrollToItem = useCallback(
    (index: number) => virtualizer.scrollToIndex(Math.floor(index / shape.current.columns), { align: 'auto' }),
    [virtualizer],
  );

  return { runs, columns, paddingTop, paddingBottom, onFocus, onBlur, scrollToItem };
}
