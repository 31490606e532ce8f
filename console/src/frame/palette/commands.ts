// The command registry: every screen, settings page and action the palette can reach, and what
// the composer's slash commands look up.
import { searchSettings, searchWords, settingsPages } from '../../shared/settings-index';

export type CommandAction = 'new-session' | 'shortcuts' | 'pause-all' | 'stop-all';
export type CommandTarget = { hash: string } | { action: CommandAction };

export interface Command {
  name: string;
  aliases: readonly string[];
  label: string;
  description: string;
  target: CommandTarget;
}

const screen = (name: string, aliases: string[], label: string, description: string, hash: string): Command => ({
  name,
  aliases,
  label,
  description,
  target: { hash },
});

export const screenCommands: readonly Command[] = [
  screen('agents', ['mission'], 'Agents', 'Every agent at once', '#/agents'),
  screen('inbox', ['approvals-waiting'], 'Inbox', 'What needs you', '#/inbox'),
  screen('code', ['files'], 'Code', 'Browse the repos', '#/code'),
  screen('models', ['endpoints'], 'Models', 'Endpoints, roles and self-tests', '#/models'),
  screen('usage', ['cost', 'spend'], 'Usage', 'Tokens, dollars and Claude windows', '#/usage'),
  screen('automations', ['email-rules'], 'Automations', 'Email automations and their runs', '#/automations'),
  screen('builds', ['deploys', 'ship', 'releases'], 'Builds & deploys', 'Farm builds, environments and deploys', '#/ship'),
  screen('tickets', ['helpdesk', 'support', 'desk'], 'Tickets', 'Support tickets and replies to approve', '#/tickets'),
  screen('guests', ['sharing', 'friends'], 'Guests', 'Friends who run tasks here', '#/guests'),
];

export const settingsCommand: Command = screen('settings', ['config'], 'Settings', 'Every setting, searchable', '#/settings');

const PAGE_ALIASES: Readonly<Record<string, readonly string[]>> = {
  appearance: ['theme', 'themes'],
  compat: ['claude-code', 'dotclaude'],
  claude: ['login'],
  accounts: ['account', 'pool'],
  routing: ['preset', 'presets'],
  workers: ['worker', 'add-worker'],
  approvals: ['budget', 'budgets'],
  extensions: ['mcp', 'plugins', 'notifiers'],
  elsewhere: ['integrations', 'secrets', 'config'],
};

export const settingsPageCommands: readonly Command[] = settingsPages.map((page) => ({
  name: page.id === 'compat' ? 'claude-code' : page.id,
  aliases: PAGE_ALIASES[page.id] ?? [],
  label: page.label,
  description: `Settings › ${page.label}`,
  target: { hash: `#/settings/${page.id}` },
}));

const action = (name: string, aliases: string[], label: string, description: string, target: CommandAction): Command => ({
  name,
  aliases,
  label,
  description,
  target: { action: target },
});

export const actionCommands: readonly Command[] = [
  action('new', ['new-session'], 'New session', 'Start a new task', 'new-session'),
  action('shortcuts', ['keys'], 'Keyboard shortcuts', 'Every shortcut', 'shortcuts'),
  action('pause-all', [], 'Pause or resume all agents', 'Running tasks finish their step', 'pause-all'),
  action('stop-all', [], 'Stop all', 'Stop every agent and automation', 'stop-all'),
];

const LOOKUP_ORDER: readonly Command[] = [settingsCommand, ...settingsPageCommands, ...screenCommands];
const PALETTE_ORDER: readonly Command[] = [...actionCommands, ...screenCommands, settingsCommand, ...settingsPageCommands];

/** The screen or settings command a word names (actions are not looked up this way). */
export function findCommand(word: string): Command | null {
  const lower = word.toLowerCase();
  return LOOKUP_ORDER.find((command) => command.name === lower || command.aliases.includes(lower)) ?? null;
}

export interface PaletteResult {
  id: string;
  label: string;
  detail: string;
  target: CommandTarget;
}

export const PALETTE_LIMIT = 20;

const commandText = (command: Command) =>
  [command.label, command.name, ...command.aliases, command.description].join(' ').toLowerCase();

export function paletteResults(query: string): PaletteResult[] {
  const words = searchWords(query);
  const commands: PaletteResult[] = PALETTE_ORDER.filter((command) => {
    const text = commandText(command);
    return words.every((word) => text.includes(word));
  }).map((command) => ({ id: `cmd:${command.name}`, label: command.label, detail: command.description, target: command.target }));
  const settings: PaletteResult[] =
    words.length === 0
      ? []
      : searchSettings(query)
          .filter((result) => result.label !== result.page.label)
          .map((result) => ({
            id: `set:${result.page.id}:${result.label}`,
            label: result.label,
            detail: result.where,
            target: { hash: `#/settings/${result.page.id}` },
          }));
  return [...commands, ...settings].slice(0, PALETTE_LIMIT);
}

/** The active option after a move, held at the ends. */
export function moveActive(active: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, active + step));
}

/** The active index kept within a list that may have shrunk. */
export function clampActive(active: number, count: number): number {
  return count === 0 ? 0 : Math.min(active, count - 1);
}
