// Outside text shown bounded: its head at once, and on "Show all (N KB)" the rest, one piece
// per frame at low priority, each piece its own block that is laid out only near the screen.
// Direction controls in it show as marked escapes, as in names.
import { startTransition, useEffect, useMemo, useRef, useState } from 'react';
import { outsideName } from './bidi';
import { headEnd, pieceEnds, showAllLabel } from './bounded-text';
import { BidiText } from './safe-name';

/**
 * A text from outside, as a component's prop or a model's member: the component shows it only
 * through the shared pieces (the check in outside-text-rule.test.ts holds it to that).
 */
export type Outside = string;

export interface OutsideTextProps {
  text: string;
  /** The element that holds the text (a paragraph unless told). */
  as?: 'p' | 'pre' | 'div' | 'span';
  className?: string;
  /** The element's accessible name. */
  label?: string;
}

export function OutsideText({ text, as: Tag = 'p', className, label }: OutsideTextProps) {
  const head = useMemo(() => headEnd(text), [text]);
  // The pieces shown after the head, for this text; null until "Show all".
  const [opened, setOpened] = useState<{ text: string; pieces: number } | null>(null);
  const open = opened !== null && opened.text === text;
  const ends = useMemo(() => (open ? pieceEnds(text, head) : []), [open, text, head]);
  const shown = open ? opened.pieces : 0;
  const box = useRef<HTMLElement>(null);
  const takeFocus = useRef(false);

  // The button is gone once the rest shows; the text it opened takes the focus it had.
  useEffect(() => {
    if (!open || !takeFocus.current) return;
    takeFocus.current = false;
    box.current?.focus();
  }, [open]);

  useEffect(() => {
    if (!open || shown >= ends.length) return;
    // The next piece after this frame has painted, so input is answered between pieces.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => startTransition(() => setOpened({ text, pieces: shown + 1 })), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [open, shown, ends.length, text]);

  const showAll = () => {
    takeFocus.current = true;
    setOpened({ text, pieces: 0 });
  };

  const classes = className === undefined ? 'outside-text' : `outside-text ${className}`;
  const props = { ref: box as never, className: classes, 'aria-label': label === undefined ? undefined : outsideName(label), tabIndex: open ? -1 : undefined };
  return (
    <Tag {...props}>
      <BidiText text={head === text.length ? text : text.slice(0, head)} />
      {ends.slice(0, shown).map((end, index) => (
        <span key={index} className="outside-text__piece">
          <BidiText text={text.slice(index === 0 ? head : ends[index - 1], end)} />
        </span>
      ))}
      {head < text.length && !open ? (
        <span className="outside-text__more">
          …{' '}
          <button type="button" className="link-button" onClick={showAll}>
            {showAllLabel(text)}
          </button>
        </span>
      ) : null}
    </Tag>
  );
}
