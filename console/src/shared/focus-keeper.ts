// Keeps the focus off <body> when the control that had it goes away (an approval card that is
// decided, a button replaced by its result) or turns disabled while its request runs.
import { useEffect } from 'react';
import { canFocus, focusIsLost, screenLanding } from './focus-landing';
import { modalOpen } from './modal';

/** Marks an element (an approval card) whose removal sends the focus to the next one like it. */
export const FOCUS_NEXT = 'data-focus-next';

function focusableAncestor(element: Element): HTMLElement | null {
  for (let at = element.parentElement; at !== null; at = at.parentElement) {
    if (at.hasAttribute('tabindex') && canFocus(at)) return at;
  }
  return null;
}

/** Where the focus goes once `lost` (the element that had it) is gone; null when nowhere fits yet. */
export function nextLanding(lost: Element, wasInNext: boolean): HTMLElement | null {
  if (wasInNext) {
    const next = Array.from(document.querySelectorAll(`main [${FOCUS_NEXT}]`)).find(canFocus);
    if (next !== undefined) return next;
  }
  return lost.isConnected ? focusableAncestor(lost) : null;
}

/** Installed once by the frame. */
export function useFocusKeeper(): void {
  useEffect(() => {
    let last: Element | null = null;
    let lastInNext = false;
    let frame = 0;
    const onFocusIn = (event: FocusEvent) => {
      if (!(event.target instanceof Element) || event.target === document.body) return;
      last = event.target;
      lastInNext = event.target.closest(`[${FOCUS_NEXT}]`) !== null;
    };
    const check = () => {
      frame = 0;
      if (last === null || !focusIsLost() || modalOpen()) return;
      const gone = !last.isConnected;
      const disabled = !gone && last.matches(':disabled');
      if (!gone && !disabled) return; // a click on the page's background: the user's choice
      if (!gone && disabled) {
        const holder = focusableAncestor(last);
        if (holder !== null) holder.focus();
        return; // else the control gets the focus back when it is enabled again (see below)
      }
      // A screen still loading has no landing yet: the next change looks again.
      const target = nextLanding(last, lastInNext) ?? screenLanding({ orMain: false });
      target?.focus();
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(check);
    };
    const onChange = (records: MutationRecord[]) => {
      // A control that was disabled while its request ran takes the focus back.
      if (last !== null && last.isConnected && focusIsLost() && !modalOpen() && !last.matches(':disabled') && canFocus(last)) {
        if (records.some((record) => record.target === last)) {
          (last as HTMLElement).focus();
          return;
        }
      }
      schedule();
    };
    const observer = new MutationObserver(onChange);
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['disabled'] });
    document.addEventListener('focusin', onFocusIn, true);
    document.addEventListener('focusout', schedule, true);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
      document.removeEventListener('focusin', onFocusIn, true);
      document.removeEventListener('focusout', schedule, true);
    };
  }, []);
}
