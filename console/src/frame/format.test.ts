import { describe, expect, it } from 'vitest';
import {
  clipLine,
  countdownTo,
  formatAgo,
  formatBytes,
  formatCount,
  formatCountdown,
  formatDuration,
  formatMoney,
  formatPercent,
  usageWindowName,
} from './format';
import { currentModel, taskStatus } from './task-status';
import { isPrivateHost, modelClass } from './model-class';

describe('formatters', () => {
  const table: [string, () => string | null, string | null][] = [
    ['countdown 0', () => formatCountdown(0), 'now'],
    ['countdown NaN', () => formatCountdown(Number.NaN), 'now'],
    ['countdown 1 ms rounds up', () => formatCountdown(1), '1s'],
    ['countdown 61 s', () => formatCountdown(61_000), '1m 01s'],
    ['countdown 59.5 s', () => formatCountdown(59_500), '1m 00s'],
    ['countdown 1h 2m', () => formatCountdown(3_720_000), '1h 02m'],
    ['countdown 1d 1h', () => formatCountdown(90_061_000), '1d 1h'],
    ['countdownTo none', () => countdownTo(null, 0), null],
    ['countdownTo', () => countdownTo('1970-01-01T00:01:00Z', 30_000), '30s'],
    ['duration negative', () => formatDuration(-5), '0 ms'],
    ['duration ms', () => formatDuration(12.4), '12 ms'],
    ['duration 999.6 ms is a second', () => formatDuration(999.6), '1.0 s'],
    ['duration seconds', () => formatDuration(1_234), '1.2 s'],
    ['duration 59.96 s is a minute', () => formatDuration(59_960), '1m 00s'],
    ['duration minutes', () => formatDuration(125_000), '2m 05s'],
    ['money 0', () => formatMoney(0), '$0'],
    ['money small', () => formatMoney(0.004), '$0.0040'],
    ['money just under a cent', () => formatMoney(0.009999), '$0.01'],
    ['money dust', () => formatMoney(0.00001), '$0'],
    ['money', () => formatMoney(12.345), '$12.35'],
    ['count small', () => formatCount(999), '999'],
    ['count 1.2k', () => formatCount(1_234), '1.2k'],
    ['count 9,999', () => formatCount(9_999), '10.0k'],
    ['count 12k', () => formatCount(12_345), '12k'],
    ['count 999,999 is a million', () => formatCount(999_999), '1.0M'],
    ['count M', () => formatCount(2_345_678), '2.3M'],
    ['percent', () => formatPercent(0.426), '43%'],
    ['bytes', () => formatBytes(1023), '1023 B'],
    ['KB', () => formatBytes(1536), '1.5 KB'],
    ['just under a MB', () => formatBytes(1_048_575), '1.0 MB'],
    ['MB', () => formatBytes(5 * 1_048_576), '5.0 MB'],
    ['window five_hour', () => usageWindowName('five_hour'), '5-hour'],
    ['window seven_days', () => usageWindowName('seven_days'), '7-day'],
    ['window other word', () => usageWindowName('two_week'), 'two-week'],
    ['window opus', () => usageWindowName('seven_day_opus'), 'seven day opus'],
  ];
  it.each(table)('%s', (_name, run, expected) => {
    expect(run()).toBe(expected);
  });

  it('formatAgo rounds before choosing the unit', () => {
    const now = Date.parse('2026-01-02T00:00:00Z');
    const ago = (ms: number) => formatAgo(new Date(now - ms).toISOString(), now);
    expect(ago(44_000)).toBe('just now');
    expect(ago(-60_000)).toBe('just now');
    expect(ago(90_000)).toBe('2m ago');
    expect(ago(59.6 * 60_000)).toBe('1h ago');
    expect(ago(23.6 * 3_600_000)).toBe('1d ago');
    expect(ago(3 * 86_400_000)).toBe('3d ago');
    expect(formatAgo('not a time', now)).toBe('—');
  });

  it('clipLine collapses white space and cuts by characters, not UTF-16 units', () => {
    expect(clipLine('  a \n\t b  ')).toBe('a b');
    expect(clipLine('abcdef', 4)).toBe('abc…');
    expect(clipLine('abcd', 4)).toBe('abcd');
    // Each emoji is two UTF-16 units; the cut must not leave half of one behind.
    expect(clipLine('😀😀😀😀😀', 3)).toBe('😀😀…');
  });
});

describe('task helpers', () => {
  const task = (state: string, pausedAt: string | null = null) => ({ state, pausedAt }) as Parameters<typeof taskStatus>[0];
  it.each([
    [task('failed', '2026-01-01T00:00:00Z'), 'paused'],
    [task('failed'), 'failed'],
    [task('done'), 'done'],
    [task('cancelled'), 'stopped'],
    [task('in_progress'), 'running'],
    [task('inbox'), 'queued'],
    [task('waiting_for_window'), 'queued'],
    [task('blocked_on_user'), 'needs_you'],
    [task('awaiting_approval'), 'needs_you'],
  ])('taskStatus %#', (input, expected) => {
    expect(taskStatus(input)).toBe(expected);
  });

  it('currentModel takes the last agent step that names a model', () => {
    const steps = [
      { kind: 'agent', model: 'local:qwen' },
      { kind: 'agent', model: null },
      { kind: 'review', model: 'claude:opus' },
    ] as const;
    expect(currentModel(steps)).toBe('local:qwen');
    expect(currentModel([])).toBeNull();
  });

  it('modelClass and isPrivateHost', () => {
    const endpoints = [
      { name: 'box', tags: [], baseUrl: 'http://192.168.1.4:8080/v1' },
      { name: 'cloud', tags: [], baseUrl: 'https://api.example.com/v1' },
      { name: 'proxy', tags: [], baseUrl: 'https://api.anthropic.com/v1' },
    ];
    expect(modelClass(null, endpoints)).toBe('other');
    expect(modelClass('claude-sonnet', endpoints)).toBe('claude');
    expect(modelClass('claude:opus', endpoints)).toBe('claude');
    expect(modelClass('box:qwen:7b', endpoints)).toBe('local');
    expect(modelClass('cloud:gpt', endpoints)).toBe('other');
    expect(modelClass('proxy:x', endpoints)).toBe('claude');
    expect(modelClass('missing:x', endpoints)).toBe('other');
    for (const host of ['http://LOCALHOST:1', 'http://[::1]:2', 'http://172.31.0.1', 'http://nas.lan', 'http://pi.home.arpa']) {
      expect(isPrivateHost(host)).toBe(true);
    }
    for (const host of ['http://172.32.0.1', 'http://a.b.local', 'not a url', 'https://example.com']) {
      expect(isPrivateHost(host)).toBe(false);
    }
  });
});
