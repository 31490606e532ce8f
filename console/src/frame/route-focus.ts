// On a route change whose old screen took the focus with it, the focus moves to the new
// screen: its marked first control (the prompt box) or its heading, once the screen has drawn
// it. Focus that is still somewhere (the sidebar, a dialog, a tree row that opened a file)
// stays, as does focus something placed meanwhile.
import { useEffect, useRef } from 'react';
import { focusIsLost, screenLanding } from '../shared/focus-landing';
import { modalOpen } from '../shared/modal';

const TRIES = 150;
const EVERY_MS = 40;

export function useRouteFocus(routeKey: string): void {
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    let tries = 0;
    let timer = 0;
    const attempt = () => {
      if (modalOpen() || !focusIsLost()) return;
      // While the screen is still loading its heading is awaited; the main area is the last resort.
      const last = ++tries >= TRIES;
      const target = screenLanding({ orMain: last });
      if (target !== null) target.focus();
      else if (!last) timer = window.setTimeout(attempt, EVERY_MS);
    };
    attempt();
    return () => window.clearTimeout(timer);
  }, [routeKey]);
}
