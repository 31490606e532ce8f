// The one keyboard owner of every modal (confirmation dialogs, the palette, the shortcuts list,
// menus): while open, the keyboard is handled at the document in the capture phase, before
// the page's own handlers, so Escape is handled once, here, and no key reaches the page's
// global keys or a screen's window listener. The focus stays inside, also when the control
// that had it turns disabled while a request runs.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { canFocus, focusIsLost, landFocus, tabbables } from './focus-landing';

export interface ModalOptions {
  /** Escape while this modal is the top one; the key goes no further in any case. */
  onEscape: () => void;
  /** The element focused on opening; else the first control, else the modal itself. */
  initialFocus?: RefObject<HTMLElement | null>;
  /** Tab cycles inside (a dialog), or closes it and moves on as usual (a menu). */
  tab?: 'trap' | 'close';
  /** Where the focus goes on closing; else back where it was, when that is still there. */
  returnFocus?: RefObject<HTMLElement | null>;
}

// Open modals, oldest first: only the last one answers keys.
const stack: object[] = [];

// Keys a modal owned stop at the document on their way out, before the window's listeners;
// kept apart from the modal's life because a key that closes it is still on its way.
const owned = new WeakSet<Event>();
let stopperInstalled = false;
function installStopper(): void {
  if (stopperInstalled) return;
  stopperInstalled = true;
  document.addEventListener('keydown', (event) => {
    if (owned.has(event)) event.stopPropagation();
  });
}

/** True while any modal owns the keyboard. */
export function modalOpen(): boolean {
  return stack.length > 0;
}

function focusInside(box: HTMLElement): void {
  const first = tabbables(box)[0];
  (first ?? box).focus();
}

function cycle(box: HTMLElement, back: boolean): void {
  const stops = tabbables(box);
  if (stops.length === 0) {
    box.focus();
    return;
  }
  const at = stops.indexOf(document.activeElement as HTMLElement);
  const next = at < 0 ? (back ? stops.length - 1 : 0) : (at + (back ? -1 : 1) + stops.length) % stops.length;
  stops[next].focus();
}

/** Gives the focus back on closing; when that element is gone, to the screen's landing. */
function restore(before: Element | null, chosen: HTMLElement | null): void {
  if (chosen !== null && canFocus(chosen)) chosen.focus();
  else if (before instanceof HTMLElement && canFocus(before)) before.focus();
  else if (focusIsLost()) landFocus();
}

/** Makes the element behind `ref` (which should carry tabIndex -1) the keyboard's owner while mounted. */
export function useModal(ref: RefObject<HTMLElement | null>, options: ModalOptions): void {
  const latest = useRef(options);
  latest.current = options;

  useLayoutEffect(() => {
    const token = {};
    stack.push(token);
    const isTop = () => stack[stack.length - 1] === token;
    const before = document.activeElement;
    const box = ref.current;
    if (box !== null) {
      const initial = latest.current.initialFocus?.current ?? null;
      if (initial !== null && canFocus(initial)) initial.focus();
      else focusInside(box);
    }

    installStopper();
    const onKeyCapture = (event: KeyboardEvent) => {
      const box = ref.current;
      if (!isTop() || box === null) return;
      owned.add(event);
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopImmediatePropagation();
        latest.current.onEscape();
        return;
      }
      if (!(event.target instanceof Node) || !box.contains(event.target)) {
        // The focus slipped out: bring it back and keep the key from the page.
        event.preventDefault();
        event.stopImmediatePropagation();
        focusInside(box);
        return;
      }
      if (event.key === 'Tab' && !event.altKey && !event.ctrlKey && !event.metaKey) {
        if (latest.current.tab === 'close') {
          latest.current.onEscape();
          return;
        }
        event.preventDefault();
        event.stopImmediatePropagation();
        cycle(box, event.shiftKey);
      }
    };
    const keepInside = () => {
      const box = ref.current;
      if (!isTop() || box === null || !box.isConnected) return;
      const active = document.activeElement;
      if (focusIsLost() || !(active instanceof Node) || !box.contains(active) || (active as Element).matches(':disabled')) {
        if (latest.current.tab === 'close' && !focusIsLost()) return;
        box.focus();
      }
    };
    let frame = 0;
    const onFocusOut = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(keepInside);
    };
    const onFocusIn = (event: FocusEvent) => {
      const box = ref.current;
      if (!isTop() || box === null || latest.current.tab === 'close') return;
      if (event.target instanceof Node && !box.contains(event.target)) focusInside(box);
    };
    // A control that turns disabled drops the focus without a focus event in some engines.
    const observer = new MutationObserver(onFocusOut);
    if (box !== null) observer.observe(box, { subtree: true, childList: true, attributes: true, attributeFilter: ['disabled'] });

    document.addEventListener('keydown', onKeyCapture, true);
    document.addEventListener('focusout', onFocusOut, true);
    document.addEventListener('focusin', onFocusIn, true);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
      document.removeEventListener('keydown', onKeyCapture, true);
      document.removeEventListener('focusout', onFocusOut, true);
      document.removeEventListener('focusin', onFocusIn, true);
      stack.splice(stack.indexOf(token), 1);
      // A menu left with Tab or by a click elsewhere keeps the focus where that put it.
      const inside = ref.current?.contains(document.activeElement) ?? false;
      if (latest.current.tab === 'close' && !inside && !focusIsLost()) return;
      restore(before, latest.current.returnFocus?.current ?? null);
    };
    // Opening and closing only: later renders leave the focus where the user put it.
  }, [ref]);

  // After a render that disabled the focused control, the focus goes to the modal itself.
  useEffect(() => {
    const box = ref.current;
    if (box === null || stack.length === 0) return;
    const active = document.activeElement;
    if (active instanceof Element && box.contains(active) && active.matches(':disabled')) box.focus();
  });
}
