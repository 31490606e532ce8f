// Small records for the settings panels' tests, each with only what a test changes given.
import type { ClaudeLoginStatus, ClaudeSettings, Extension, McpServer, PendingExtension } from '../../../records';
import { noPermissions } from '../../../records/extensions';

export const claudeAccess = (patch: Partial<ClaudeSettings> = {}): ClaudeSettings => ({
  current: { mode: 'subscription', model: 'claude-sonnet-5', effort: null },
  next: { mode: 'subscription', model: 'claude-sonnet-5', effort: null },
  restartRequired: false,
  canRestart: true,
  apiKey: { source: 'vault', name: 'anthropic-api-key', stored: false, editable: true },
  loginInProgress: false,
  preset: 'balanced',
  ...patch,
});

export const loginStatus = (patch: Partial<ClaudeLoginStatus> = {}): ClaudeLoginStatus => ({
  mode: 'subscription',
  loggedIn: false,
  authMethod: null,
  subscriptionType: null,
  email: null,
  lastLoginAt: null,
  ...patch,
});

const shared = {
  version: '1.0.0',
  displayName: null,
  description: null,
  format: 'pelkrow' as const,
  source: { kind: 'builtin' as const, name: 'slack' },
  resolved: 'builtin:slack',
  integrity: 'sha256-x',
  contributes: { points: ['notifier' as const], mcpServers: [], skills: 0, commands: 0, agents: 0, hooks: false, code: [] },
  report: [],
};

export const pendingExtension = (patch: Partial<PendingExtension> = {}): PendingExtension => ({
  id: 'pending-1',
  extensionId: '@pelkrow/notify-slack',
  ...shared,
  requested: noPermissions(),
  added: noPermissions(),
  replaces: null,
  repo: null,
  createdAt: '2026-12-17T10:00:00Z',
  ...patch,
});

export const installedExtension = (patch: Partial<Extension> = {}): Extension => ({
  extensionId: '@pelkrow/notify-slack',
  ...shared,
  permissions: noPermissions(),
  enablement: { global: true, repos: {}, guests: {} },
  installedAt: '2026-12-17T10:00:00Z',
  updatedAt: '2026-12-17T10:00:00Z',
  ...patch,
});

export const mcpServer = (patch: Partial<McpServer> = {}): McpServer => ({
  name: 'tracker',
  repo: null,
  origin: 'pelkrow',
  extensionId: null,
  transport: 'stdio',
  target: 'tracker-mcp',
  hosts: [],
  secrets: [],
  enabled: true,
  note: null,
  ...patch,
});
