// What the composer makes of its text, its command suggestions, the prompt history and the
// remembered repo. Pure apart from the two storage helpers, which never throw.
import type { Playbook, SteerDelivery } from '../../../records';
import type { Outside } from '../../../shared/outside-text';

export type ComposerInput =
  | { kind: 'note'; text: string }
  | { kind: 'slash'; name: string; args: string }
  | { kind: 'prompt'; text: string };

const SLASH = /^\/([\w.:-]+)(?:\s+([\s\S]*))?$/;
const SLASH_PREFIX = /^\/([\w.:-]*)$/;

export function parseComposerInput(raw: string): ComposerInput {
  const text = raw.trim();
  if (text.startsWith('#')) return { kind: 'note', text: text.slice(1).trim() };
  const slash = SLASH.exec(text);
  if (slash !== null) return { kind: 'slash', name: slash[1], args: (slash[2] ?? '').trim() };
  return { kind: 'prompt', text };
}

export interface Suggestion {
  kind: 'command' | 'playbook';
  name: Outside;
  usage: Outside;
  description: Outside;
}

export interface SuggestibleCommand {
  name: string;
  description: string;
  usage?: string;
}

export function playbookUsage(playbook: Pick<Playbook, 'inputs'>): Outside {
  return playbook.inputs.map((input) => (input.required ? `${input.name}=…` : `[${input.name}=…]`)).join(' ');
}

export function slashSuggestions(
  text: string,
  commands: readonly SuggestibleCommand[],
  playbooks: readonly Pick<Playbook, 'name' | 'description' | 'inputs'>[],
): Suggestion[] {
  const match = SLASH_PREFIX.exec(text.trimStart());
  if (match === null) return [];
  const prefix = match[1].toLowerCase();
  return [
    ...commands
      .filter((command) => command.name.toLowerCase().startsWith(prefix))
      .map((command): Suggestion => ({
        kind: 'command',
        name: command.name,
        usage: command.usage ?? '',
        description: command.description,
      })),
    ...playbooks
      .filter((playbook) => playbook.name.startsWith(prefix))
      .map((playbook): Suggestion => ({
        kind: 'playbook',
        name: playbook.name,
        usage: playbookUsage(playbook),
        description: playbook.description,
      })),
  ];
}

export const HISTORY_KEY = 'pelkrow.promptHistory';
export const REPO_KEY = 'pelkrow.repo';
export const HISTORY_LIMIT = 50;

function readStored(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? undefined : (JSON.parse(text) as unknown);
  } catch {
    return undefined;
  }
}

function writeStored(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // Storage may be full or switched off; the history is a convenience.
  }
}

export function readHistory(): string[] {
  const value = readStored(HISTORY_KEY);
  return Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : [];
}

/** The history with the entry first, without an older equal entry, at most 50 long. */
export function withHistoryEntry(history: readonly string[], entry: string): string[] {
  return [entry, ...history.filter((old) => old !== entry)].slice(0, HISTORY_LIMIT);
}

export function addToHistory(entry: string): string[] {
  const next = withHistoryEntry(readHistory(), entry);
  writeStored(HISTORY_KEY, next);
  return next;
}

export function readRememberedRepo(): string | null {
  const value = readStored(REPO_KEY);
  return typeof value === 'string' ? value : null;
}

export function rememberRepo(repo: string): void {
  writeStored(REPO_KEY, repo);
}

/** The first of the picked, the default and the remembered repo that exists; else the first repo. */
export function chooseRepo(
  picked: string | null,
  defaultRepo: string | null,
  remembered: string | null,
  repos: readonly string[],
): string | null {
  for (const candidate of [picked, defaultRepo, remembered]) {
    if (candidate !== null && repos.includes(candidate)) return candidate;
  }
  return repos[0] ?? null;
}

export function knowledgeSavedText(repo: string | null): string {
  return repo === null ? 'Saved to your knowledge' : `Saved to ${repo}'s knowledge (.pelkrow/knowledge)`;
}

const DELIVERY_TEXTS: Readonly<Record<SteerDelivery, string>> = {
  now: 'Sent',
  next_step: 'Will reach the next coding step',
  queued: 'Queued until the agent finishes',
  new_round: 'Started a new round on top of its work',
};

export function deliveryText(delivery: string): string {
  return Object.hasOwn(DELIVERY_TEXTS, delivery) ? DELIVERY_TEXTS[delivery as SteerDelivery] : 'Sent';
}

/** Arrow Up recalls history only when nothing but the first line lies before the selection. */
export function onFirstLine(text: string, selectionStart: number): boolean {
  return !text.slice(0, selectionStart).includes('\n');
}

/** Arrow Down moves through history only when nothing but the last line lies after the selection. */
export function onLastLine(text: string, selectionEnd: number): boolean {
  return !text.slice(selectionEnd).includes('\n');
}

/** The history position after Arrow Up: the newest first, then older, held at the oldest. */
export function historyUp(position: number | null, length: number): number | null {
  if (length === 0) return position;
  return position === null ? 0 : Math.min(position + 1, length - 1);
}

/** The position after Arrow Down; null past the newest (the box is then emptied). */
export function historyDown(position: number | null): number | null {
  if (position === null || position === 0) return null;
  return position - 1;
}

/** Rows of a box that grows with its lines between the bounds. */
export function rowsFor(text: string, min: number, max: number): number {
  const lines = text.split('\n').length;
  return Math.min(max, Math.max(min, lines));
}

/**
 * What a box keeps once the text it held at sending has gone: what was typed after it, else, when
 * the sent text was edited meanwhile, everything, so that nothing typed is lost.
 */
export function textLeftAfterSend(current: string, sent: string): string {
  if (current === sent) return '';
  return current.startsWith(sent) ? current.slice(sent.length).trimStart() : current;
}
