import { describe, expect, test } from 'vitest';
import { formatWhen } from '../../frame/format';
import type { Guest } from '../../records';
import { claudeText, diskText, guestActions, quotaFraction, queueText, quotaLines, sharingLine } from './guests-model';

const queue = (fields: Partial<Guest['queue']> = {}): Guest['queue'] => ({
  position: null,
  estimatedStartAt: null,
  parkedUntil: null,
  reason: null,
  ...fields,
});
const usage = (fields: Partial<Guest['usage']> = {}): Guest['usage'] => ({
  day: '2026-01-01',
  tasksStarted: 0,
  gpuMs: 0,
  spendUsd: 0,
  running: 0,
  queued: 0,
  totalTasks: 0,
  ...fields,
});
const at = '2026-03-04T05:06:07.000Z';
const local = formatWhen(at);

describe('guests', () => {
  test.each([
    [1, 0, 1],
    [0, 0, 0],
    [2, 4, 0.5],
    [9, 4, 1],
    [0, 5, 0],
  ])('quota fraction of %d against a limit of %d is %d', (value, limit, fraction) => {
    expect(quotaFraction(value, limit)).toBe(fraction);
  });

  test('quota lines: tasks and GPU hours with meters, spend without', () => {
    const guest = {
      quotas: { tasksPerDay: 0, gpuHoursPerDay: 2, usdPerDay: 1 } as Guest['quotas'],
      usage: usage({ tasksStarted: 1, gpuMs: 3_600_000, spendUsd: 0.25 }),
    };
    expect(quotaLines(guest)).toEqual([
      { label: 'Tasks today', text: '1 / 0', fraction: 1 },
      { label: 'GPU time today', text: '1h 00m / 2 h', fraction: 0.5 },
      { label: 'Spend today', text: '$0.25 / $1.00', fraction: null },
    ]);
  });

  test.each([
    ['nothing waiting, even when parked', queue({ parkedUntil: at }), 0, `nothing waiting · parked until ${local}`],
    ['a place with its start and running tasks', queue({ position: 2, estimatedStartAt: at }), 1, `#2 · starts about ${local} · 1 running`],
    ['nothing at all', queue(), 0, 'nothing waiting'],
  ])('queue: %s', (_, q, running, text) => {
    expect(queueText({ queue: q, usage: usage({ running }) })).toBe(text);
  });

  test('disk caps, Claude modes and the sharing line', () => {
    expect(diskText({ repoMaxMb: null, diskMaxMb: null } as Guest['quotas'])).toBeNull();
    expect(diskText({ repoMaxMb: 500, diskMaxMb: null } as Guest['quotas'])).toBe('Disk: 500 MB per project, no cap in all');
    expect([claudeText('owner'), claudeText('own_login'), claudeText('none')]).toEqual([
      'Claude: your subscription',
      'Claude: their own subscription login',
      'Claude: off (local models only)',
    ]);
    const ceiling = { draftPrs: false, merges: false, deploys: false, autonomous: false };
    expect(sharingLine({ guestWindowOpen: false, reason: 'you are busy', policyCeiling: ceiling })).toBe(
      'Guest queue closed: you are busy. Guests may deliver nothing; merges and deploys stay yours.',
    );
  });

  test.each([
    ['an active guest', { state: 'active', role: 'guest', wipedAt: null }, ['pause', 'invite', 'claude', 'revoke', 'wipe']],
    ['a paused approver', { state: 'paused', role: 'approver', wipedAt: null }, ['resume', 'invite', 'revoke', 'wipe']],
    ['a revoked guest not yet wiped', { state: 'revoked', role: 'guest', wipedAt: null }, ['wipe']],
    ['a wiped guest', { state: 'revoked', role: 'guest', wipedAt: at }, []],
  ] as const)('actions of %s', (_, guest, actions) => {
    const claude = { useOwnerSubscription: false, ownLoginAt: null, mode: 'none' } as const;
    expect(guestActions({ ...guest, claude })).toEqual(actions);
  });
});
