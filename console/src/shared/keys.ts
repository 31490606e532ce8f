// Keyboard helpers shared by the frame and the screens, and the shortcut list people see.

export interface ModifierKeys {
  metaKey: boolean;
  ctrlKey: boolean;
}

/** The command key: Meta or Control. */
export function hasCommandModifier(event: ModifierKeys): boolean {
  return event.metaKey || event.ctrlKey;
}

export interface TypedKey extends ModifierKeys {
  key: string;
  shiftKey: boolean;
  keyCode: number;
  nativeEvent?: { isComposing: boolean };
  isComposing?: boolean;
}

/**
 * A key that belongs to an input-method composition. WebKit sends the Enter that commits one
 * after the composition has ended, as key code 229, so isComposing alone misses it.
 */
export function isComposingKey(event: TypedKey): boolean {
  return event.isComposing === true || event.nativeEvent?.isComposing === true || event.keyCode === 229;
}

/** Enter that sends a text box: without Shift (a new line) and not ending a composition. */
export function isSendEnter(event: TypedKey): boolean {
  return event.key === 'Enter' && !event.shiftKey && !isComposingKey(event);
}

/** Cmd/Ctrl+Enter, the send key of boxes where plain Enter is a new line, outside a composition. */
export function isCommandEnter(event: TypedKey): boolean {
  return event.key === 'Enter' && hasCommandModifier(event) && !isComposingKey(event);
}

const EDITABLE_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

/** Typing into this target is text, not a shortcut. */
export function isEditableTarget(target: unknown): boolean {
  if (target === null || typeof target !== 'object') return false;
  const element = target as { isContentEditable?: unknown; tagName?: unknown };
  if (element.isContentEditable === true) return true;
  return typeof element.tagName === 'string' && EDITABLE_TAGS.has(element.tagName.toUpperCase());
}

export function isApplePlatform(platform: string | undefined = globalThis.navigator?.platform): boolean {
  return typeof platform === 'string' && /Mac|iPhone|iPad/.test(platform);
}

export interface KeyTexts {
  command: string;
  alt: string;
  shift: string;
}

export function keyTexts(apple: boolean = isApplePlatform()): KeyTexts {
  return apple ? { command: '⌘', alt: '⌥', shift: '⇧' } : { command: 'Ctrl+', alt: 'Alt+', shift: 'Shift+' };
}

export interface ShortcutRow {
  keys: string;
  does: string;
}

export function shortcutRows(apple: boolean = isApplePlatform()): ShortcutRow[] {
  const { command: c, alt: a, shift: s } = keyTexts(apple);
  return [
    { keys: `${c}N`, does: 'New session' },
    { keys: `${c}K`, does: 'Put the cursor in the prompt box' },
    { keys: `${c}M`, does: 'Agents: every agent at once' },
    { keys: `${c},`, does: 'Settings' },
    { keys: `${c}P`, does: 'Go to any screen, setting or action' },
    { keys: '/accounts, /mcp, /budget…', does: 'In the prompt box: open that screen or Settings page' },
    { keys: `${c}/`, does: 'This list' },
    { keys: 'Enter', does: 'Send; while an agent runs, steer it after its current tool call' },
    { keys: `${a}Enter`, does: 'Queue a follow-up for when the agent would finish' },
    { keys: `${s}Enter`, does: 'New line' },
    { keys: 'Esc Esc', does: 'Stop this agent (its work is kept)' },
    { keys: `${c}.`, does: 'Pause or resume this agent' },
    { keys: `${c}${s}.`, does: 'Stop all agents' },
    { keys: `${s}Tab`, does: 'Cycle the mode: Plan, Ask, Auto-edit, Autonomous' },
    { keys: 'j / k', does: 'Next or previous session' },
    { keys: '↑ / ↓', does: 'Prompt history' },
    { keys: 'Esc', does: 'Back to the session from any other screen' },
  ];
}
