// Extensions in words: what one may do, what it adds, where it is on, and pending installs.
import type { Extension, ExtensionContents, ExtensionPermissions, PendingExtension } from '../../../records';
import type { Outside } from '../../../shared/outside-text';

export function permissionLines(permissions: ExtensionPermissions): string[] {
  const lines = [
    ...permissions.network.map((host) => `Reach ${host}`),
    ...permissions.files.read.map((path) => `Read files: ${path}`),
    ...permissions.files.write.map((path) => `Write files: ${path}`),
    ...permissions.secrets.map((name) => `Read the vault secret ${name}`),
    ...permissions.supervisorApis.map((api) => `Use the Supervisor API ${api}`),
  ];
  return lines.length === 0 ? ['Nothing beyond its own files'] : lines;
}

const counted = (n: number, one: string) => `${n} ${one}${n === 1 ? '' : 's'}`;

export function contributesLine(contributes: ExtensionContents): string {
  const parts: string[] = [];
  if (contributes.mcpServers.length > 0) parts.push(`MCP servers ${contributes.mcpServers.join(', ')}`);
  if (contributes.skills !== 0) parts.push(counted(contributes.skills, 'skill folder'));
  if (contributes.commands !== 0) parts.push(counted(contributes.commands, 'command folder'));
  if (contributes.agents !== 0) parts.push(counted(contributes.agents, 'subagent folder'));
  if (contributes.hooks) parts.push('hooks');
  for (const code of contributes.code) parts.push(`${code.point} code (runs in the ${code.placement})`);
  return parts.length > 0 ? parts.join('; ') : contributes.points.join(', ');
}

export function enablementLine(extension: Pick<Extension, 'enablement'>): string {
  const repos = Object.entries(extension.enablement.repos);
  if (extension.enablement.global) {
    const off = repos.filter(([, on]) => !on).map(([repo]) => repo);
    return off.length === 0 ? 'On everywhere' : `On everywhere but ${off.join(', ')}`;
  }
  const on = repos.filter(([, enabled]) => enabled).map(([repo]) => repo);
  return on.length === 0 ? 'Off' : `On in ${on.join(', ')}`;
}

export function pendingTitle(pending: Pick<PendingExtension, 'displayName' | 'extensionId' | 'replaces' | 'version'>): Outside {
  const name = pending.displayName ?? pending.extensionId;
  return pending.replaces !== null ? `Update ${name} ${pending.replaces} → ${pending.version}` : `Install ${name} ${pending.version}`;
}

export interface NotifierExtension {
  name: string;
  label: string;
  secret: string;
  id: string;
  spec: string;
}

export const notifierExtensions: readonly NotifierExtension[] = [
  ['slack', 'Slack', 'slack_webhook_url'],
  ['discord', 'Discord', 'discord_webhook_url'],
  ['teams', 'Microsoft Teams', 'teams_webhook_url'],
  ['ntfy', 'ntfy', 'ntfy_url'],
].map(([name, label, secret]) => ({ name, label, secret, id: `@pelkrow/notify-${name}`, spec: `builtin:${name}` }));
