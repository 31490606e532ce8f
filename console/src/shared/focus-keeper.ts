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

// The parts of a screen a busy control can hand the focus to while it waits.
const REGION = 'form, section, aside, article, nav, [role="region"], [role="group"], [role="dialog"], [role="alertdialog"], main';

/** The nearest region around a control, made focusable from script (not a Tab stop). */
function regionOf(element: Element): HTMLElement | null {
  const region = element.parentElement?.closest<HTMLElement>(REGION) ?? null;
  if (region === null || region.getClientRects().length === 0) return null;
  if (!region.hasAttribute('tabindex')) region.tabIndex = -1;
  return region;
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
    // A control that turned disabled while its request runs, and where its focus waits meanwhile.
    let waiting: HTMLElement | null = null;
    let parked: HTMLElement | null = null;
    let frame = 0;
    const onFocusIn = (event: FocusEvent) => {
      if (!(event.target instanceof Element) || event.target === document.body) return;
      if (event.target === parked) return;
      last = event.target;
      lastInNext = event.target.closest(`[${FOCUS_NEXT}]`) !== null;
      waiting = parked = null;
    };
    const check = () => {
      frame = 0;
      if (last === null || !focusIsLost() || modalOpen()) return;
      const gone = !last.isConnected;
      const disabled = !gone && last.matches(':disabled');
      if (!gone && !disabled) return; // a click on the page's background: the user's choice
      if (!gone && disabled) {
        // Never the body, where keys reach no control and Shift+Tab changes the mode: the control's
        // own holder, else its region, else the screen's landing. It gets the focus back once enabled.
        const holder = focusableAncestor(last) ?? regionOf(last) ?? screenLanding();
        if (holder === null) return;
        waiting = last as HTMLElement;
        parked = holder;
        holder.focus();
        return;
      }
      // A screen still loading has no landing yet: the next change looks again.
      const target = nextLanding(last, lastInNext) ?? screenLanding({ orMain: false });
      target?.focus();
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(check);
    };
    const onChange = (records: MutationRecord[]) => {
      // A control that was disabled while its request ran takes the focus back, unless the user
      // moved it meanwhile.
      const control = waiting ?? last;
      const stillWaiting = focusIsLost() || (parked !== null && document.activeElement === parked);
      if (control !== null && control.isConnected && stillWaiting && !modalOpen() && !control.matches(':disabled') && canFocus(control)) {
        if (records.some((record) => record.target === control)) {
          waiting = parked = null;
          last = control;
          control.focus();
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
