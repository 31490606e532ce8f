import { GitHostRequest, type ClaudeLoginStatus, type ClaudeSettings, type CheckStatus, type Device, type SystemCheck } from '../../records';
import type { Tone } from '../../look';
import type { SetupStepId } from '../../shared';

export const setupSteps: readonly { id: SetupStepId; title: string; intro: string }[] = [
  { id: 'checks', title: 'System checks', intro: 'What Pelkrow needs on this machine, and how to fix anything missing.' },
  { id: 'image', title: 'Sandbox image', intro: 'Tasks run in a sandbox built from Pelkrow’s images.' },
  { id: 'claude', title: 'Claude', intro: 'Claude plans and reviews. Use your subscription, an API key, or skip it.' },
  { id: 'endpoint', title: 'Model endpoint', intro: 'A local (or remote) model does the drafting and testing.' },
  { id: 'git', title: 'Git host', intro: 'Connect GitHub or GitLab so tasks can open pull requests.' },
  { id: 'preset', title: 'Preset', intro: 'How much of the work Claude does, and how much of your Claude usage Pelkrow may take.' },
  { id: 'phone', title: 'Phone', intro: 'Approve from your phone.' },
  { id: 'demo', title: 'Demo task', intro: 'A real task on the bundled demo repo, from start to approval.' },
];

export const imageCheckIds: readonly string[] = ['sandbox.image', 'gateway.image'];

export const demoTask = {
  title: 'Add a --version flag (demo)',
  prompt: 'Add a --version flag to the demo CLI that prints the version from package.json.',
  repo: 'demo',
  checks: ['test "$(node bin/demo.js --version)" = 0.1.0'],
} as const;

export type GitHostId = 'github' | 'gitlab';

export const gitHosts: Readonly<Record<GitHostId, { label: string; placeholder: string; tokenHelp: string; apiUrl: string }>> = {
  github: { label: 'GitHub', placeholder: 'owner/name', tokenHelp: 'A fine-grained token with contents, issues and pull requests access', apiUrl: 'https://api.github.com' },
  gitlab: { label: 'GitLab', placeholder: 'group/project', tokenHelp: 'A token with the api scope', apiUrl: 'https://gitlab.com/api/v4' },
};

export const checkStyles: Readonly<Record<CheckStatus, { tone: Tone; label: string; mark: string }>> = {
  ok: { tone: 'success', label: 'OK', mark: '✓' },
  warn: { tone: 'warning', label: 'Warning', mark: '!' },
  fail: { tone: 'danger', label: 'Failed', mark: '✗' },
};

export function countChecks(checks: readonly Pick<SystemCheck, 'status'>[]): Record<CheckStatus, number> {
  const counts = { ok: 0, warn: 0, fail: 0 };
  for (const check of checks) counts[check.status] += 1;
  return counts;
}

export function checksLine(checks: readonly Pick<SystemCheck, 'status'>[]): string {
  const { ok, warn, fail } = countChecks(checks);
  return `${ok} ok, ${warn} ${warn === 1 ? 'warning' : 'warnings'}, ${fail} ${fail === 1 ? 'problem' : 'problems'}`;
}

export function claudeStepReady(access: ClaudeSettings | null, status: ClaudeLoginStatus | null): boolean {
  if (access === null) return false;
  switch (access.next.mode) {
    case 'off':
      return true;
    case 'api_key':
      return access.apiKey.stored;
    case 'subscription':
      return access.current.mode === 'subscription' && status?.loggedIn === true;
    default:
      return false;
  }
}

const lastSegment = (repo: string) => repo.trim().split('/').filter(Boolean).pop() ?? '';

/** The name follows the repository while it is empty or still the previous repository's last part. */
export function followRepoName(name: string, previousRepo: string, nextRepo: string): string {
  return name === '' || name === lastSegment(previousRepo) ? lastSegment(nextRepo) : name;
}

export interface GitHostForm {
  host: GitHostId;
  token: string;
  repo: string;
  path: string;
  name: string;
  apiUrl: string;
}

// Tabs, line breaks and other control characters: a checkout path ends up in config.toml.
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

/**
 * The secret name and the request, checked in full before anything is stored: a request the
 * Supervisor would refuse must not leave a token behind in the vault.
 */
export function gitHostPlan(form: GitHostForm): { ok: true; secret: string; token: string; request: GitHostRequest } | { ok: false; error: string } {
  const token = form.token.trim();
  if (token === '') return { ok: false, error: 'Paste a token.' };
  if (CONTROL.test(token)) return { ok: false, error: 'The token has a control character in it.' };
  for (const [label, value] of [['Repository', form.repo], ['Local checkout', form.path], ['Name in Pelkrow', form.name], ['API URL', form.apiUrl]] as const) {
    if (CONTROL.test(value)) return { ok: false, error: `${label}: control characters (such as tabs or line breaks) are not allowed.` };
  }
  const secret = `${form.host}-token`;
  const apiUrl = form.apiUrl.trim();
  const candidate = {
    host: form.host,
    tokenSecret: secret,
    ...(apiUrl !== '' ? { apiUrl } : {}),
    repo: { name: form.name.trim(), path: form.path.trim(), remote: form.repo.trim() },
  };
  const checked = GitHostRequest.safeParse(candidate);
  if (!checked.success) {
    const issue = checked.error.issues[0]!;
    const field = ({ name: 'Name in Pelkrow', path: 'Local checkout', remote: 'Repository', apiUrl: 'API URL' } as Record<string, string>)[String(issue.path.at(-1))] ?? String(issue.path.join('.'));
    return { ok: false, error: `${field}: ${issue.message}` };
  }
  return { ok: true, secret, token, request: checked.data };
}

/**
 * The phone that paired: the first device not revoked whose id was not among those seen when
 * watching began. The known set is the ids of the first answer.
 */
export function newPairedDevice(known: ReadonlySet<string>, devices: readonly Device[]): Device | undefined {
  return devices.find((d) => d.revokedAt === null && !known.has(d.id));
}

export const PAIRING_POLL_MS = 2000;
