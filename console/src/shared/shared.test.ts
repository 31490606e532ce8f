import { describe, expect, it } from 'vitest';
import type { Approval, NamedWorker, Roster, SettingsState } from '../records';
import { makeTask, NOW } from '../frame/testing/tasks';
import { isEditableTarget, shortcutRows } from './keys';
import { allowAutonomous, nextMode } from './modes';
import { namedWorkerLine } from './named-worker-line';
import { needsYouSummary } from './needs-you';
import { readSetupProgress, shouldOfferSetup } from './setup-progress';
import { stoppedByText } from './kill-switch';
import { usageWindowView } from './usage-window';
import { presetPicture, presetUsesClaude, stepWhoText } from './preset-pictures';

describe('modes', () => {
  const settings = (approvals: Record<string, unknown> | undefined) =>
    ({ current: approvals === undefined ? {} : { approvals }, saved: {}, restartRequired: false }) as SettingsState;
  it('allows Autonomous only once the settings are known and do not forbid it', () => {
    expect(allowAutonomous(undefined)).toBe(false);
    expect(allowAutonomous(settings({ allow_autonomous: false }))).toBe(false);
    expect(allowAutonomous(settings({ allow_autonomous: true }))).toBe(true);
    expect(allowAutonomous(settings(undefined))).toBe(true);
  });
  it.each([
    ['autonomous', true, 'plan'],
    ['auto_edit', false, 'plan'],
    ['ask', true, 'auto_edit'],
    ['auto_edit', true, 'autonomous'],
  ] as const)('nextMode(%s, %s) = %s', (mode, allow, next) => {
    expect(nextMode(mode, allow)).toBe(next);
  });
});

describe('setup offer', () => {
  it('repairs stored progress field by field', () => {
    const stored = JSON.stringify({ current: 'nope', steps: { checks: 'done', image: 'weird' }, dismissed: 'yes', demoTaskId: 7 });
    const progress = readSetupProgress(stored);
    expect(progress).toMatchObject({ current: 'checks', dismissed: false, demoTaskId: null });
    expect(progress.steps.checks).toBe('done');
    expect(progress.steps.image).toBe('todo');
    expect(readSetupProgress('{broken').current).toBe('checks');
    expect(readSetupProgress('null').dismissed).toBe(false);
  });
  it('offers setup only with no endpoint, not dismissed and not finished', () => {
    expect(shouldOfferSetup(0, readSetupProgress(null))).toBe(true);
    expect(shouldOfferSetup(1, readSetupProgress(null))).toBe(false);
    expect(shouldOfferSetup(0, readSetupProgress('{"dismissed":true}'))).toBe(false);
    const finished = { steps: Object.fromEntries(['checks', 'image', 'claude', 'endpoint', 'git', 'preset', 'phone', 'demo'].map((id) => [id, 'skipped'])) };
    expect(shouldOfferSetup(0, readSetupProgress(JSON.stringify(finished)))).toBe(false);
  });
});

describe('needs-you summary', () => {
  it('counts pending approvals, budget pauses and stuck tasks, leaving paused ones out', () => {
    const paused = '2026-03-01T11:00:00Z';
    const tasks = [
      makeTask('budget', { state: 'blocked_on_user', stateReason: 'Budget reached: $2.00' }),
      makeTask('budget-paused', { state: 'blocked_on_user', stateReason: 'Budget reached', pausedAt: paused }),
      makeTask('failed', { state: 'failed' }),
      makeTask('failed-paused', { state: 'failed', pausedAt: paused }),
      makeTask('question', { state: 'blocked_on_user', stateReason: 'Which branch?' }),
      makeTask('running'),
    ];
    const approvals = [{ status: 'pending' }, { status: 'approved' }] as Approval[];
    const summary = needsYouSummary(tasks, approvals);
    expect(summary.budgetPaused.map((t) => t.id)).toEqual(['budget']);
    expect(summary.attention.map((t) => t.id)).toEqual(['failed', 'question']);
    expect(summary.count).toBe(4);
  });
});

describe('small shared pieces', () => {
  it('usageWindowView of an open window', () => {
    const view = usageWindowView(
      {
        endpoint: 'claude',
        state: 'open',
        resetAt: null,
        probeAt: null,
        probeFailures: 0,
        limitedSince: null,
        reason: null,
        usageWindow: 'seven_day',
        utilization: 0.5,
        usageResetAt: new Date(NOW + 90_000).toISOString(),
        pelkrowShare: 0.25,
        updatedAt: new Date(NOW).toISOString(),
      },
      NOW,
    );
    expect(view).toEqual({ limited: false, label: 'open', countdown: 'window resets in 1m 30s', usage: '7-day window 50% used (Pelkrow 25%)' });
  });

  it('stoppedByText joins what is known', () => {
    expect(stoppedByText({ engaged: true, by: null, engagedAt: null })).toBe('');
    expect(stoppedByText({ engaged: true, by: 'phone', engagedAt: null })).toBe('by phone');
    expect(stoppedByText({ engaged: true, by: 'tray', engagedAt: '2026-03-01T12:00:00Z' })).toMatch(/^by tray at \d\d.\d\d/);
  });

  it('shortcut texts per platform', () => {
    const windows = shortcutRows(false);
    expect(windows).toHaveLength(17);
    expect(windows[0].keys).toBe('Ctrl+N');
    expect(windows.find((row) => row.does === 'Stop all agents')?.keys).toBe('Ctrl+Shift+.');
    expect(shortcutRows(true)[12].keys).toBe('⌘⇧.');
  });

  it.each([
    [{ tagName: 'INPUT' }, true],
    [{ tagName: 'textarea' }, true],
    [{ tagName: 'SELECT' }, true],
    [{ tagName: 'DIV', isContentEditable: true }, true],
    [{ tagName: 'BUTTON' }, false],
    [null, false],
    ['INPUT', false],
  ])('isEditableTarget %#', (target, editable) => {
    expect(isEditableTarget(target)).toBe(editable);
  });
});

describe('preset pictures', () => {
  it('falls back to Balanced and keeps split steps', () => {
    expect(presetPicture('nonsense').preset).toBe('balanced');
    expect(presetPicture(null).preset).toBe('balanced');
    expect(presetPicture('advisor').steps[0]!.who).toEqual({ left: 'local', right: 'claude', split: 0.5 });
  });
  it.each([
    ['claude_only', true],
    ['max_quality', true],
    ['advisor', true],
    ['offline', false],
    ['nonsense', true],
  ])('%s uses Claude: %s', (preset, uses) => {
    expect(presetUsesClaude(preset)).toBe(uses);
  });
  it('names who works a step, both halves of a split', () => {
    expect(stepWhoText('checks')).toBe('checks (no model)');
    expect(stepWhoText({ left: 'local', right: 'claude', split: 0.5 })).toBe('local model and Claude');
  });
});

describe('named worker line', () => {
  const worker = (extra: Partial<NamedWorker>) =>
    ({ name: 'Ada', type: 'coder', paused: false, running: [], problem: null, projects: [], ...extra }) as NamedWorker;
  // A type of the same id scoped to one repository does not name the worker's type.
  const roster = { types: [{ id: 'coder', name: 'App coder', repo: 'acme/app' }, { id: 'coder', name: 'Coder', repo: null }] } as unknown as Roster;
  it.each<[Partial<NamedWorker>, string]>([
    [{ projects: ['x/y'] }, 'Ada · Coder · idle · x/y'],
    [{ running: ['a', 'b'], projects: ['acme/app', 'acme/web'] }, 'Ada · Coder · running 2 · acme/app, acme/web'],
    [{ paused: true }, 'Ada · Coder · paused'],
    [{ paused: true, running: ['a'] }, 'Ada · Coder · paused, finishing 1'],
    [{ paused: true, running: ['a'], problem: 'No model for coder' }, 'Ada · Coder · No model for coder'],
    [{ type: 'tester' }, 'Ada · tester · idle'],
  ])('%j reads %j', (extra, line) => {
    expect(namedWorkerLine(worker(extra), roster)).toBe(line);
  });
});
