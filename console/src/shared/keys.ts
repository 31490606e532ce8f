// Keyboard helpers shared by the frame and the screens, and the shortcut list people see.

export interface ModifierKeys {
  metaKey: boolean;
  ctrlKey: boolean;
}

/** The command key: Meta or Control. */
export function hasCommandModifier(event: ModifierKeys): boolean {
  return event.metaKey || event.ctrlKey;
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
