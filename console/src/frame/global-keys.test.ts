import { describe, expect, it } from 'vitest';
import { globalKeyOutcome, type KeyAction, type KeyContext, type KeyPress } from './global-keys';
import { makeRoute, type RouteInput } from './route';

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code: key === '.' ? 'Period' : `Key${key.toUpperCase()}`,
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  defaultPrevented: false,
  target: 'body',
  inSidebar: false,
  ...extra,
});
const ctrl = (key: string, extra: Partial<KeyPress> = {}) => press(key, { ctrlKey: true, ...extra });
const meta = (key: string, extra: Partial<KeyPress> = {}) => press(key, { metaKey: true, ...extra });

const context = (route: RouteInput, extra: Partial<KeyContext> = {}): KeyContext => ({
  route: makeRoute(route),
  mode: 'auto_edit',
  allowAutonomous: false,
  sessionIds: () => ['t1', 't2', 't3'],
  ...extra,
});

const conversation = { view: 'conversation', taskId: 't2' } as const;
const agents = { view: 'agents', taskId: 't2' } as const;

type Row = [string, KeyPress, KeyContext, KeyAction | null, boolean];

describe('global keys', () => {
  const rows: Row[] = [
    // The command key: Meta and Control alike, even in an input.
    ['Ctrl+. pauses the task', ctrl('.', { target: 'editable' }), context(conversation), { kind: 'pause-task' }, true],
    ['Meta+. pauses the task', meta('.'), context(conversation), { kind: 'pause-task' }, true],
    ['Ctrl+Shift+> asks to stop all', ctrl('>', { shiftKey: true, code: 'Period' }), context(conversation), { kind: 'kill-switch' }, true],
    ['Ctrl+K on the conversation focuses the prompt', ctrl('k'), context(conversation), { kind: 'focus-prompt' }, true],
    ['Ctrl+K elsewhere goes to the session', ctrl('K'), context(agents), { kind: 'go-and-focus', route: makeRoute(conversation) }, true],
    ['Meta+N', meta('n'), context(agents), { kind: 'new-session' }, true],
    ['Ctrl+M', ctrl('m'), context(conversation), { kind: 'toggle-agents' }, true],
    ['Ctrl+, keeps the task', ctrl(','), context(agents), { kind: 'navigate', route: makeRoute({ view: 'settings', taskId: 't2' }) }, true],
    ['Ctrl+P', ctrl('p', { target: 'prompt' }), context(conversation), { kind: 'open-palette' }, true],
    ['Ctrl+/', ctrl('/'), context(conversation), { kind: 'open-shortcuts' }, true],
    ['Ctrl+Shift+P does nothing', ctrl('P', { shiftKey: true }), context(conversation), null, false],
    ['Ctrl+Alt+N does nothing', ctrl('n', { altKey: true }), context(conversation), null, false],
    ['Ctrl+J does not step sessions', ctrl('j'), context(agents), null, false],
    ['a full stop typed without the command key', press('.', { target: 'editable' }), context(conversation), null, false],
    // Shift+Tab cycles the mode from the prompt, the body or a non-HTML target.
    ['Shift+Tab, autonomy unknown or off', press('Tab', { shiftKey: true, target: 'prompt' }), context(conversation), { kind: 'set-mode', mode: 'plan' }, true],
    ['Shift+Tab, autonomy on', press('Tab', { shiftKey: true }), context(conversation, { allowAutonomous: true }), { kind: 'set-mode', mode: 'autonomous' }, true],
    ['Shift+Tab from autonomous', press('Tab', { shiftKey: true, target: 'not-html' }), context(conversation, { mode: 'autonomous', allowAutonomous: true }), { kind: 'set-mode', mode: 'plan' }, true],
    ['Shift+Tab on a button moves the focus', press('Tab', { shiftKey: true, target: 'other' }), context(conversation), null, false],
    ['Alt+Shift+Tab', press('Tab', { shiftKey: true, altKey: true }), context(conversation), null, false],
    // Escape leaves any view but the conversation.
    ['Escape on agents', press('Escape'), context(agents), { kind: 'back-to-session' }, false],
    ['Escape on settings', press('Escape'), context({ view: 'settings', section: 'claude' }), { kind: 'back-to-session' }, false],
    ['Escape on the conversation', press('Escape'), context(conversation), null, false],
    ['Escape in an input', press('Escape', { target: 'editable' }), context(agents), null, false],
    ['Escape already handled', press('Escape', { defaultPrevented: true }), context(agents), null, false],
    // j and k step through the sidebar's sessions.
    ['j opens the next session', press('j'), context(conversation), { kind: 'open-session', taskId: 't3' }, true],
    ['k opens the previous session', press('k'), context(conversation), { kind: 'open-session', taskId: 't1' }, true],
    ['j at the end stays', press('j'), context({ view: 'conversation', taskId: 't3' }), { kind: 'open-session', taskId: 't3' }, true],
    ['k at the start stays', press('k'), context({ view: 'conversation', taskId: 't1' }), { kind: 'open-session', taskId: 't1' }, true],
    ['j without a task opens the first', press('j'), context({ view: 'agents' }), { kind: 'open-session', taskId: 't1' }, true],
    ['k with an unknown task opens the first', press('k'), context({ view: 'inbox', taskId: 'gone' }), { kind: 'open-session', taskId: 't1' }, true],
    ['j with no sessions', press('j'), context(conversation, { sessionIds: () => [] }), null, false],
    ['j on settings', press('j'), context({ view: 'settings' }), null, false],
    ['j on code', press('j'), context({ view: 'code' }), null, false],
    ['j typed into the prompt', press('j', { target: 'prompt' }), context(conversation), null, false],
    ['ArrowDown in the sidebar', press('ArrowDown', { inSidebar: true, target: 'other' }), context(conversation), { kind: 'open-session', taskId: 't3' }, true],
    ['ArrowUp outside the sidebar', press('ArrowUp'), context(conversation), null, false],
    ['J with Shift', press('J', { shiftKey: true }), context(conversation), null, false],
  ];

  it.each(rows)('%s', (_name, keyPress, keyContext, action, prevent) => {
    expect(globalKeyOutcome(keyPress, keyContext)).toEqual({ action, preventDefault: prevent });
  });
});
