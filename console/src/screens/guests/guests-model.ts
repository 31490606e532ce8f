import type { Guest, GuestState, Sharing } from '../../records';
import type { Tone } from '../../look';
import { formatDuration, formatMoney, formatWhen } from '../../frame/format';
import type { Outside } from '../../shared/outside-text';

export const GUESTS_POLL_MS = 10_000;

export const guestStateTones: Readonly<Record<GuestState, Tone>> = {
  invited: 'neutral',
  active: 'success',
  paused: 'warning',
  revoked: 'danger',
};

export const guestStateLabels: Readonly<Record<GuestState, string>> = {
  invited: 'Invited',
  active: 'Active',
  paused: 'Paused',
  revoked: 'Revoked',
};

/** How full a quota is: value over limit, capped at 1; a limit of 0 is full once anything is used. */
export function quotaFraction(value: number, limit: number): number {
  if (limit > 0) return Math.min(1, Math.max(0, value / limit));
  return value > 0 ? 1 : 0;
}

/** The console's own day and clock, or "—" when absent or unreadable. */
export function guestDate(time: string | null | undefined): string {
  if (time === null || time === undefined) return '—';
  return formatWhen(time);
}

export function deviceCount(n: number): string {
  return n === 1 ? '1 device' : `${n} devices`;
}

export function queueText(guest: Pick<Guest, 'queue' | 'usage'>): string {
  const { queue, usage } = guest;
  let text = queue.position === null ? 'nothing waiting' : `#${queue.position}`;
  if (queue.estimatedStartAt !== null) text += ` · starts about ${guestDate(queue.estimatedStartAt)}`;
  if (queue.parkedUntil !== null) text += ` · parked until ${guestDate(queue.parkedUntil)}`;
  if (usage.running > 0) text += ` · ${usage.running} running`;
  return text;
}

export function diskText(quotas: Guest['quotas']): string | null {
  if (quotas.repoMaxMb === null && quotas.diskMaxMb === null) return null;
  const cap = (mb: number | null) => (mb === null ? 'no cap' : `${mb} MB`);
  return `Disk: ${cap(quotas.repoMaxMb)} per project, ${cap(quotas.diskMaxMb)} in all`;
}

export function claudeText(mode: Guest['claude']['mode']): string {
  if (mode === 'owner') return 'Claude: your subscription';
  if (mode === 'own_login') return 'Claude: their own subscription login';
  return 'Claude: off (local models only)';
}

export interface QuotaLine {
  label: string;
  text: string;
  fraction: number | null;
}

export function quotaLines(guest: Pick<Guest, 'quotas' | 'usage'>): QuotaLine[] {
  const { quotas, usage } = guest;
  return [
    {
      label: 'Tasks today',
      text: `${usage.tasksStarted} / ${quotas.tasksPerDay}`,
      fraction: quotaFraction(usage.tasksStarted, quotas.tasksPerDay),
    },
    {
      label: 'GPU time today',
      text: `${formatDuration(usage.gpuMs)} / ${quotas.gpuHoursPerDay} h`,
      fraction: quotaFraction(usage.gpuMs, quotas.gpuHoursPerDay * 3_600_000),
    },
    { label: 'Spend today', text: `${formatMoney(usage.spendUsd)} / ${formatMoney(quotas.usdPerDay)}`, fraction: null },
  ];
}

export function sharingLine(sharing: Pick<Sharing, 'guestWindowOpen' | 'reason' | 'policyCeiling'>): Outside {
  return (
    `Guest queue ${sharing.guestWindowOpen ? 'open' : 'closed'}: ${sharing.reason}. Guests may deliver ` +
    `${sharing.policyCeiling.draftPrs ? 'draft PRs' : 'nothing'}; merges and deploys stay yours.`
  );
}

export type GuestActionId = 'pause' | 'resume' | 'invite' | 'claude' | 'revoke' | 'wipe';

/** The row's actions in order, by state: nothing but "Wipe" once revoked, nothing once wiped. */
export function guestActions(guest: Pick<Guest, 'state' | 'role' | 'wipedAt' | 'claude'>): GuestActionId[] {
  const actions: GuestActionId[] = [];
  if (guest.state !== 'revoked') {
    actions.push(guest.state === 'paused' ? 'resume' : 'pause', 'invite');
    if (guest.role === 'guest') actions.push('claude');
    actions.push('revoke');
  }
  if (guest.wipedAt === null) actions.push('wipe');
  return actions;
}
