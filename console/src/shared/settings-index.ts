// The settings pages and fields as the search box and the command palette find them.
// The settings screen adds each field's control and range on top of these entries.

export interface SettingsPage {
  id: string;
  label: string;
  group: 'General' | 'Models' | 'Agents' | 'Connect';
  panels: readonly string[];
  sections: readonly string[];
  keywords: readonly string[];
}

export const settingsPages: readonly SettingsPage[] = [
  { id: 'appearance', label: 'Appearance', group: 'General', panels: ['appearance'], sections: [], keywords: ['theme', 'dark', 'light', 'accent', 'mascot', 'motion', 'colour', 'color'] },
  { id: 'compat', label: 'Claude Code', group: 'General', panels: [], sections: ['compat'], keywords: ['.claude', 'skills', 'commands', 'agents', 'rules', 'CLAUDE.md'] },
  { id: 'claude', label: 'Claude', group: 'Models', panels: ['claude'], sections: ['claude'], keywords: ['login', 'subscription', 'api key', 'mode', 'model', 'effort', 'window', 'limit'] },
  { id: 'accounts', label: 'Accounts', group: 'Models', panels: ['accounts'], sections: [], keywords: ['accounts', 'pool', 'failover', 'spread', 'second login', 'team', 'claude@'] },
  { id: 'routing', label: 'Presets & routing', group: 'Models', panels: [], sections: ['preset', 'routing'], keywords: ['preset', 'frugal', 'balanced', 'offline', 'fix loops', 'pool', 'vision'] },
  { id: 'workers', label: 'Workers', group: 'Agents', panels: ['workers'], sections: ['workers'], keywords: ['named workers', 'add worker', 'parallel', 'slots', 'type', 'avatar'] },
  { id: 'approvals', label: 'Approvals & budgets', group: 'Agents', panels: [], sections: ['approvals', 'budgets'], keywords: ['approve', 'merge', 'autonomous', 'budget', 'dollars', 'spend', 'limit'] },
  { id: 'extensions', label: 'Extensions & MCP', group: 'Connect', panels: ['extensions'], sections: [], keywords: ['extensions', 'plugins', 'mcp', 'slack', 'discord', 'teams', 'ntfy', 'notifications', 'install'] },
  { id: 'elsewhere', label: 'Integrations & files', group: 'Connect', panels: ['elsewhere'], sections: [], keywords: ['config.toml', 'endpoints', 'repos', 'github', 'gitlab', 'jira', 'linear', 'secrets', 'vault', 'mailbox'] },
];

export interface SearchableField {
  key: string;
  label: string;
  help: string;
}

export interface SearchableSection {
  id: string;
  title: string;
  fields: readonly SearchableField[];
}

export const settingsSectionIndex: readonly SearchableSection[] = [
  { id: 'preset', title: 'Preset', fields: [{ key: 'preset', label: 'Routing preset', help: '' }] },
  {
    id: 'workers',
    title: 'Worker slots',
    fields: [{ key: 'workers.parallel', label: 'Parallel workers', help: 'How many tasks run at once, each in its own sandbox (1–32).' }],
  },
  {
    id: 'budgets',
    title: 'Budgets',
    fields: [
      { key: 'budgets.api_usd_per_task', label: 'Per task', help: 'A task that reaches it pauses until you raise it. Empty: no limit.' },
      { key: 'budgets.api_usd_per_day', label: 'Per day', help: 'Across all tasks. Empty: no limit.' },
    ],
  },
  {
    id: 'routing',
    title: 'Routing',
    fields: [
      { key: 'routing.max_fix_loops', label: 'Fix loops', help: 'Local attempts to fix failed checks or review comments before Claude takes over (0–10).' },
      { key: 'routing.ci_fix_loops', label: 'CI fix loops', help: 'Rounds of fixing a delivered pull request whose CI failed, each approved like any delivery; 0 turns it off (0–10).' },
      { key: 'routing.plan_approval', label: 'Plan approval', help: 'Plans that wait for your approval before coding starts, by risk.' },
      { key: 'routing.endpoint_pool', label: 'Endpoint pools', help: 'For endpoints grouped with pool = "…" (several accounts of one provider): use them one at a time, or take turns.' },
    ],
  },
  {
    id: 'approvals',
    title: 'Approvals',
    fields: [
      { key: 'approvals.deliver_branch', label: 'Deliver a branch', help: 'Push the task’s branch, as a draft pull request when the repo is on a git host.' },
      { key: 'approvals.merge_pr', label: 'Merge a pull request', help: 'Merging also needs green CI: Pelkrow never merges a pull request whose checks have not passed, even when set to merge automatically.' },
      { key: 'approvals.allow_autonomous', label: 'Allow Autonomous mode', help: 'Tasks in Autonomous mode have their deliveries approved without asking; merges still follow the merge rule above.' },
    ],
  },
  {
    id: 'claude',
    title: 'Claude usage',
    fields: [
      { key: 'claude.headroom_percent', label: 'Headroom', help: 'The share of each Claude usage window Pelkrow may use, leaving the rest for you (1–100%).' },
      { key: 'claude.check_on_resume', label: 'Check on resume', help: 'When Claude is back after a limit, run the reviews and Claude steps waiting for it before any new task.' },
    ],
  },
  {
    id: 'compat',
    title: 'Claude Code compatibility',
    fields: [{ key: 'compat.user_claude', label: 'Give coders a cleaned copy of your ~/.claude', help: 'Your instructions, rules, commands, skills and agents, cleaned of anything that can hold a secret.' }],
  },
];

export function pageForSection(sectionId: string): SettingsPage | undefined {
  return settingsPages.find((page) => page.sections.includes(sectionId));
}

export interface SettingsSearchResult {
  label: string;
  page: SettingsPage;
  where: string;
}

interface SearchEntry {
  text: string;
  label: string;
  page: SettingsPage;
}

function searchEntries(): SearchEntry[] {
  const entries: SearchEntry[] = settingsPages.map((page) => ({
    text: [page.label, ...page.keywords].join(' '),
    label: page.label,
    page,
  }));
  for (const section of settingsSectionIndex) {
    const page = pageForSection(section.id);
    if (page === undefined) continue;
    for (const field of section.fields) {
      entries.push({ text: [field.label, field.help, section.title].join(' '), label: field.label, page });
    }
  }
  return entries;
}

export function searchWords(query: string): string[] {
  return query
    .toLowerCase()
    .split(/\s+/)
    .filter((word) => word !== '');
}

export function searchSettings(query: string, limit = 12): SettingsSearchResult[] {
  const words = searchWords(query);
  if (words.length === 0) return [];
  const seen = new Set<string>();
  const results: SettingsSearchResult[] = [];
  for (const entry of searchEntries()) {
    const text = entry.text.toLowerCase();
    if (!words.every((word) => text.includes(word))) continue;
    const pair = `${entry.page.id}\n${entry.label}`;
    if (seen.has(pair)) continue;
    seen.add(pair);
    results.push({ label: entry.label, page: entry.page, where: `Settings › ${entry.page.label}` });
  }
  return results.slice(0, limit);
}
