import { describe, expect, it } from 'vitest';
import '../api/testing/fakes';
import type { Automation, AutomationRun, StreamEvent } from '../records';
import { addNotice, applyPause, applyRun, mergeEvents, mergeRun, sameData, type AutomationNotice } from './merge';
import { taskGroup, taskStateInfo } from './task-states';
import { timeOf } from './time';

const ev = (seq: number, tag = '') => ({ seq, at: tag }) as unknown as StreamEvent;
const run = (id: string, createdAt: string, status = 'succeeded') =>
  ({ id, automation: 'inbox', createdAt, status }) as unknown as AutomationRun;
const automation = (overrides: Partial<Automation> = {}) =>
  ({ name: 'inbox', lastRunAt: null, recentRuns: [], paused: false, pauseReason: null, pausedAt: null, pausedBy: null, ...overrides }) as Automation;

describe('mergeEvents', () => {
  it('appends events in order and returns the same list when nothing comes in', () => {
    const current = [ev(1), ev(2)];
    expect(mergeEvents(current, [])).toBe(current);
    expect(mergeEvents(current, [ev(3), ev(5)]).map((e) => e.seq)).toEqual([1, 2, 3, 5]);
  });

  it('merges overlapping or unordered events by seq, the incoming copy winning', () => {
    const merged = mergeEvents([ev(1, 'old'), ev(3, 'old'), ev(4, 'old')], [ev(2, 'new'), ev(3, 'new'), ev(6, 'new'), ev(5, 'new')]);
    expect(merged.map((e) => `${e.seq}${e.at}`)).toEqual(['1old', '2new', '3new', '4old', '5new', '6new']);
  });
});

describe('sameData', () => {
  it.each([
    ['equal nested records', { a: 1, b: [1, { c: null }] }, { b: [1, { c: null }], a: 1 }, true],
    ['a changed leaf', { a: 1, b: [1, { c: null }] }, { a: 1, b: [1, { c: 0 }] }, false],
    ['a member more', { a: 1 }, { a: 1, b: undefined }, false],
    ['another member of the same count', { a: undefined }, { b: undefined }, false],
    ['lists of another length', [1, 2], [1, 2, 3], false],
    ['a list against an object with its keys', [1], { 0: 1 }, false],
    ['null against an object', null, {}, false],
  ])('%s', (_, a, b, same) => {
    expect(sameData(a, b)).toBe(same);
    expect(sameData(b, a)).toBe(same);
  });
});

describe('times', () => {
  it('compares timestamps as times, where the texts would sort the other way', () => {
    expect(timeOf('2024-05-01T12:00:00.5Z')).toBeGreaterThan(timeOf('2024-05-01T12:00:00Z'));
    expect(timeOf('2024-05-01T12:00:00.000001Z')).toBeGreaterThan(timeOf('2024-05-01T12:00:00Z'));
    expect(timeOf('garbage')).toBe(Number.NEGATIVE_INFINITY);
  });

  it('sorts runs newest first by time, then by id descending, and caps them', () => {
    const list = [run('r1', '2024-05-01T12:00:00Z'), run('r2', '2024-05-01T12:00:00Z')];
    const merged = mergeRun(list, run('r3', '2024-05-01T12:00:00.250Z'), 2);
    expect(merged.map((r) => r.id)).toEqual(['r3', 'r2']);
  });

  it('keeps a later lastRunAt and drops unmatched runs from the recent ones', () => {
    const later = automation({ lastRunAt: '2024-05-01T12:00:00.900Z', recentRuns: [run('r1', '2024-05-01T11:00:00Z')] });
    const [kept] = applyRun([later], run('r2', '2024-05-01T12:00:00Z'));
    expect(kept!.lastRunAt).toBe('2024-05-01T12:00:00.900Z');
    expect(kept!.recentRuns.map((r) => r.id)).toEqual(['r2', 'r1']);
    const [dropped] = applyRun([kept!], run('r1', '2024-05-01T13:00:00Z', 'not_matched'));
    expect(dropped!.lastRunAt).toBe('2024-05-01T13:00:00Z');
    expect(dropped!.recentRuns.map((r) => r.id)).toEqual(['r2']);
    const five = Array.from({ length: 6 }, (_, i) => run(`n${i}`, `2024-05-0${i + 1}T00:00:00Z`));
    expect(five.reduce((list, r) => applyRun(list, r), [automation()])[0]!.recentRuns).toHaveLength(5);
  });

  it('sets or clears the pause fields of the named automation only', () => {
    const other = automation({ name: 'other' });
    const [paused, untouched] = applyPause([automation(), other], { automation: 'inbox', change: 'paused', reason: 'loop', by: 'me' }, '2024-05-01T12:00:00Z');
    expect(paused).toMatchObject({ paused: true, pauseReason: 'loop', pausedAt: '2024-05-01T12:00:00Z', pausedBy: 'me' });
    expect(untouched).toBe(other);
    const [resumed] = applyPause([paused!], { automation: 'inbox', change: 'resumed', reason: null, by: 'me' }, AT2);
    expect(resumed).toMatchObject({ paused: false, pauseReason: null, pausedAt: null, pausedBy: null });
  });
});

const AT2 = '2024-05-02T12:00:00Z';

describe('notices', () => {
  const notice = (seq: number) => ({ seq, at: AT2, automation: 'inbox', runId: null, title: 't', message: 'm' }) as AutomationNotice;

  it('leaves the list as it was for a repeated seq and pushes out the lowest past twenty', () => {
    let list: readonly AutomationNotice[] = [];
    for (const seq of [3, 1, 2, ...Array.from({ length: 17 }, (_, i) => i + 4)]) list = addNotice(list, notice(seq));
    expect(addNotice(list, notice(7))).toBe(list);
    const next = addNotice(list, notice(21));
    expect(next).toHaveLength(20);
    expect([next[0]!.seq, next[19]!.seq]).toEqual([21, 2]);
  });
});

describe('task state presentation', () => {
  const now = Date.UTC(2024, 4, 2, 12, 0, 0);

  it.each([
    ['failed 25 hours ago', 'failed', '2024-05-01T11:00:00Z', 'done'],
    ['failed 23 hours ago', 'failed', '2024-05-01T13:00:00Z', 'needs_you'],
    ['failed a fraction before one day', 'failed', '2024-05-01T12:00:00.5Z', 'needs_you'],
    ['blocked long ago', 'blocked_on_user', '2020-01-01T00:00:00Z', 'needs_you'],
    ['queued', 'inbox', '2020-01-01T00:00:00Z', 'active'],
  ] as const)('groups a task %s as %s', (_case, state, updatedAt, group) => {
    expect(taskGroup({ state, updatedAt }, now)).toBe(group);
  });

  it('labels the states for people', () => {
    expect(taskStateInfo('inbox')).toEqual({ label: 'queued', tone: 'neutral', group: 'active' });
    expect(taskStateInfo('waiting_for_window').label).toBe('waiting for Claude');
  });
});
