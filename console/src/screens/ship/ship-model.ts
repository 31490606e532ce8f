import type { Build, BuildState, Deployment, DeploymentState, EnvironmentApproval } from '../../records';
import type { Tone } from '../../look';
import { formatWhen } from '../../frame/format';
import type { Outside } from '../../shared/outside-text';

export const SHIP_POLL_MS = 5000;

export const shipStateLabels: Readonly<Record<BuildState | DeploymentState, { label: string; tone: Tone }>> = {
  awaiting_approval: { label: 'waiting for you', tone: 'warning' },
  queued: { label: 'queued', tone: 'neutral' },
  running: { label: 'running', tone: 'info' },
  checking: { label: 'health check', tone: 'info' },
  succeeded: { label: 'succeeded', tone: 'success' },
  failed: { label: 'failed', tone: 'danger' },
  cancelled: { label: 'cancelled', tone: 'neutral' },
};

export const approvalModeLabels: Readonly<Record<EnvironmentApproval, string>> = {
  ask: 'asks every time',
  auto: 'automatic (a rule allows it)',
  auto_pending: 'asks until you approve its auto rule',
  auto_rejected: 'asks (auto rule not approved)',
};

export const shortSha = (commit: string | null | undefined) => (commit ? commit.slice(0, 7) : '—');

export function fileSize(bytes: number): string {
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${Math.ceil(bytes / 1024)} KB`;
}

export function shipTime(time: string): string {
  return formatWhen(time);
}

/** What a build built: its ref, else the task it came from, else HEAD. */
export function buildSource(build: Pick<Build, 'ref' | 'fromTask'>): Outside {
  if (build.ref !== null) return build.ref;
  if (build.fromTask !== null) return `task ${build.fromTask}`;
  return 'HEAD';
}

export function buildTrustText(build: Pick<Build, 'trust'>): Outside {
  return build.trust.basis !== null ? build.trust.detail : 'not approved yet';
}

export function deploymentLine(deployment: Pick<Deployment, 'previousCommit' | 'allowedBy' | 'createdAt'>): string {
  return (
    `replaces ${shortSha(deployment.previousCommit)}` +
    (deployment.allowedBy === 'rule' ? ' · allowed by a rule' : '') +
    ` · ${shipTime(deployment.createdAt)}`
  );
}

/** Deploys that wait for the user first, then the rest as they came; each group keeps its order. */
export function deploysForYouFirst<T extends Pick<Deployment, 'state'>>(deployments: readonly T[]): T[] {
  const waiting = deployments.filter((d) => d.state === 'awaiting_approval');
  return [...waiting, ...deployments.filter((d) => d.state !== 'awaiting_approval')];
}

export function healthLine(deployment: Pick<Deployment, 'health' | 'reason'>): { text: string; tone: Tone } | null {
  if (deployment.health !== null) {
    return deployment.health.passed
      ? { text: `Health check passed: ${deployment.health.detail}`, tone: 'success' }
      : { text: `Health check failed: ${deployment.health.detail}`, tone: 'danger' };
  }
  return deployment.reason !== null ? { text: deployment.reason, tone: 'neutral' } : null;
}

export const digestHead = (sha256: string) => `sha256 ${sha256.slice(0, 16)}…`;
