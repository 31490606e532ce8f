// The console's global shortcuts as a pure function of the key press and the page's state, so the
// whole table can be tested without a browser. `App` applies the outcome.
import type { TaskMode } from '../records';
import { hasCommandModifier, isEditableTarget } from '../shared/keys';
import { nextMode } from '../shared/modes';
import { makeRoute, type Route, type ViewId } from './route';

export type KeyTarget = 'prompt' | 'body' | 'not-html' | 'editable' | 'other';

export interface KeyPress {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  defaultPrevented: boolean;
  target: KeyTarget;
  /** The focus is inside the sidebar. */
  inSidebar: boolean;
}

export interface KeyContext {
  route: Route;
  mode: TaskMode;
  allowAutonomous: boolean;
  /** Task ids in the sidebar's order. */
  sessionIds: () => readonly string[];
}

export type KeyAction =
  | { kind: 'pause-task' }
  | { kind: 'kill-switch' }
  | { kind: 'focus-prompt' }
  | { kind: 'go-and-focus'; route: Route }
  | { kind: 'new-session' }
  | { kind: 'toggle-agents' }
  | { kind: 'navigate'; route: Route }
  | { kind: 'open-palette' }
  | { kind: 'open-shortcuts' }
  | { kind: 'set-mode'; mode: TaskMode }
  | { kind: 'back-to-session' }
  | { kind: 'open-session'; taskId: string };

export interface KeyOutcome {
  preventDefault: boolean;
  action: KeyAction | null;
}

const NOTHING: KeyOutcome = { preventDefault: false, action: null };
const handled = (action: KeyAction): KeyOutcome => ({ preventDefault: true, action });

/** Views whose own keys must not be taken over by session stepping. */
const QUIET_VIEWS: readonly ViewId[] = ['settings', 'code', 'setup', 'appearance'];

function commandKey(press: KeyPress, context: KeyContext): KeyOutcome {
  const { route } = context;
  if (press.code === 'Period' || press.key === '.' || press.key === '>') {
    return handled(press.shiftKey ? { kind: 'kill-switch' } : { kind: 'pause-task' });
  }
  if (press.shiftKey || press.altKey) return NOTHING;
  switch (press.key.toLowerCase()) {
    case 'k':
      return handled(
        route.view === 'conversation'
          ? { kind: 'focus-prompt' }
          : { kind: 'go-and-focus', route: makeRoute({ view: 'conversation', taskId: route.taskId }) },
      );
    case 'n':
      return handled({ kind: 'new-session' });
    case 'm':
      return handled({ kind: 'toggle-agents' });
    case ',':
      return handled({ kind: 'navigate', route: makeRoute({ view: 'settings', taskId: route.taskId }) });
    case 'p':
      return handled({ kind: 'open-palette' });
    case '/':
      return handled({ kind: 'open-shortcuts' });
    default:
      return NOTHING;
  }
}

export function globalKeyOutcome(press: KeyPress, context: KeyContext): KeyOutcome {
  if (hasCommandModifier(press)) return commandKey(press, context);

  if (press.key === 'Tab' && press.shiftKey && !press.altKey) {
    if (press.target === 'prompt' || press.target === 'not-html' || press.target === 'body') {
      return handled({ kind: 'set-mode', mode: nextMode(context.mode, context.allowAutonomous) });
    }
    return NOTHING;
  }

  const editable = press.target === 'prompt' || press.target === 'editable';
  if (editable || press.altKey || press.defaultPrevented) return NOTHING;

  const { route } = context;
  if (press.key === 'Escape') {
    return route.view === 'conversation' ? NOTHING : { preventDefault: false, action: { kind: 'back-to-session' } };
  }
  if (QUIET_VIEWS.includes(route.view)) return NOTHING;

  let step: 1 | -1;
  if (press.key === 'j' || (press.inSidebar && press.key === 'ArrowDown')) step = 1;
  else if (press.key === 'k' || (press.inSidebar && press.key === 'ArrowUp')) step = -1;
  else return NOTHING;

  const ids = context.sessionIds();
  if (ids.length === 0) return NOTHING;
  const at = route.taskId === null ? -1 : ids.indexOf(route.taskId);
  const next = at < 0 ? 0 : Math.min(ids.length - 1, Math.max(0, at + step));
  return handled({ kind: 'open-session', taskId: ids[next] });
}

/** How the key handler sees an event's target. */
export function classifyTarget(target: EventTarget | null, prompt: Element | null): KeyTarget {
  if (target !== null && target === prompt) return 'prompt';
  if (typeof HTMLElement === 'undefined' || !(target instanceof HTMLElement)) return 'not-html';
  if (target === document.body) return 'body';
  return isEditableTarget(target) ? 'editable' : 'other';
}
