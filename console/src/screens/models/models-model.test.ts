import { describe, expect, it } from 'vitest';
import type { Qualification, Usage, UsageDay } from '../../records';
import {
  addedAs,
  endpointFormState,
  endpointVaultName,
  lookUpKeyName,
  proposedModel,
  proposedName,
  vaultClash,
} from './endpoint-model';
import { latestQualifications, qualificationRates, selfTestScore } from './selftest-model';
import { CHART, barLayout, labelledDay, niceScale, tooltipLeft, usageChart } from './usage-chart';

describe('adding a model server', () => {
  const endpoints = [
    { name: 'ollama', baseUrl: 'http://127.0.0.1:11434/v1/' },
    { name: 'Local.Box', baseUrl: 'http://10.0.0.2:8000/v1' },
  ];

  it.each([
    ['ollama', 'ollama-2'],
    ['lmstudio', 'lmstudio'],
    ['openai-compatible', 'local'],
  ] as const)('proposes a %s server as %s', (kind, name) => {
    expect(proposedName(kind, endpoints)).toBe(name);
    expect(proposedName('ollama', [...endpoints, { name: 'ollama-2', baseUrl: '' }])).toBe('ollama-3');
  });

  it.each([
    [['nomic-embed', 'llama3', 'qwen2.5-coder'], 'qwen2.5-coder'],
    [['deepseek-r1', 'Devstral-small'], 'Devstral-small'],
    [['coder-embed', 'qwen3'], 'qwen3'],
    [['text-embed-a', 'text-embed-b'], 'text-embed-a'],
    [['mistral'], 'mistral'],
    [[], ''],
  ])('proposes %j → %s', (models, model) => {
    expect(proposedModel(models)).toBe(model);
  });

  it.each([
    ['Local.Box', 'endpoint-local.box'],
    ['my server!', 'endpoint-my-server-'],
    ['--x', 'endpoint-x'],
    ['___', 'endpoint-key'],
    ['a'.repeat(80), `endpoint-${'a'.repeat(55)}`],
  ])('keeps the key of %j as %s', (name, vault) => {
    expect(endpointVaultName(name)).toBe(vault);
  });

  it('sees a server already added, trailing slashes aside', () => {
    expect(addedAs({ url: 'http://127.0.0.1:11434/v1', style: 'openai-chat', kind: 'ollama', models: [] }, endpoints)).toBe('ollama');
    expect(addedAs({ url: 'http://127.0.0.1:1234/v1', style: 'openai-chat', kind: 'lmstudio', models: [] }, endpoints)).toBeNull();
  });

  // Two names, one vault secret: storing the second key would overwrite the first.
  it.each([
    ['local.box', 'Local.Box'],
    ['LOCAL.BOX', 'Local.Box'],
    ['Ollama', 'ollama'],
    ['ollama-2', null],
    ['lab', null],
  ])('a key for %s clashes with %s', (name, other) => {
    expect(vaultClash(name, endpoints)).toBe(other);
  });

  it.each([
    [{ url: '', name: '', selected: false, busy: false, keyTyped: false }, { canLookUp: false, canAdd: false, nameError: null }],
    [{ url: 'http://x', name: '', selected: false, busy: false, keyTyped: false }, { canLookUp: true, canAdd: false, nameError: null }],
    [{ url: 'http://x', name: 'lab', selected: true, busy: true, keyTyped: false }, { canLookUp: false, canAdd: false, nameError: null }],
    [{ url: 'http://x', name: 'lab', selected: true, busy: false, keyTyped: true }, { canLookUp: true, canAdd: true, nameError: null }],
    [{ url: '', name: 'la b', selected: true, busy: false, keyTyped: false }, { canLookUp: false, canAdd: false, nameError: 'Use letters, digits, “.”, “_” and “-” only.' }],
    [{ url: '', name: 'ollama', selected: true, busy: false, keyTyped: false }, { canLookUp: false, canAdd: false, nameError: 'There is already an endpoint called “ollama”.' }],
    // Without a key there is nothing to overwrite.
    [{ url: '', name: 'local.box', selected: true, busy: false, keyTyped: false }, { canLookUp: false, canAdd: true, nameError: null }],
  ])('form state %#', (input, state) => {
    const result = endpointFormState({ ...input, endpoints });
    expect({ ...result, nameError: result.nameError }).toEqual(state);
  });

  // A keyed look-up stores its key under a name nothing holds yet, so removing it again after a
  // failed probe can never take away a secret that was there before.
  it.each([
    [[], [], 'local'],
    [[{ name: 'local' }], [], 'local-2'],
    [[{ name: 'Local' }], [], 'local-2'],
    [[], ['endpoint-local'], 'local-2'],
    [[{ name: 'LOCAL-2' }], ['endpoint-local', 'endpoint-local-3'], 'local-4'],
  ])('a keyed look-up with endpoints %j and secrets %j stores the key for %s', (configured, secrets, name) => {
    expect(lookUpKeyName(configured, secrets)).toBe(name);
  });

  it('refuses a clashing name once a key is typed', () => {
    const result = endpointFormState({ url: '', name: 'local.box', selected: true, busy: false, keyTyped: true, endpoints });
    expect(result.canAdd).toBe(false);
    expect(result.nameError).toContain('endpoint-local.box');
  });
});

describe('self-test results', () => {
  it('takes per model the self-test that started last, wherever it stands in the list', () => {
    const run = (id: string, ref: string, startedAt: string) => ({ id, ref, startedAt }) as unknown as Qualification;
    const latest = latestQualifications([
      run('q1', 'lab:a', '2026-12-17T10:00:00Z'),
      run('q2', 'lab:a', '2026-12-17T12:00:00Z'),
      run('q3', 'lab:a', '2026-12-17T11:00:00Z'),
      run('q4', 'lab:b', '2026-12-17T09:00:00Z'),
    ]);
    expect([latest.get('lab:a')?.id, latest.get('lab:b')?.id]).toEqual(['q2', 'q4']);
  });

  const rate = (r: number, trials: number) => ({ rate: r, trials });
  const report = {
    model: 'm',
    nativeToolCalls: rate(0.9, 10),
    recoveredToolCalls: rate(0, 0),
    json: rate(0.5, 4),
    editFormats: { searchReplace: rate(0.8, 5), unifiedDiff: rate(0.49, 100), wholeFile: rate(1, 2) },
    tokensPerSecond: null,
    contextTokens: 32768,
    durationMs: 1000,
    notes: [],
  };
  it('reads each rate with its tone', () => {
    expect(qualificationRates(report).map((row) => [row.text, row.tone])).toEqual([
      ['90% (9/10)', 'accent'],
      ['not tried', 'danger'],
      ['50% (2/4)', 'warning'],
      ['80% (4/5)', 'accent'],
      ['49% (49/100)', 'danger'],
      ['100% (2/2)', 'accent'],
    ]);
    expect(selfTestScore(report)).toBe(62);
  });
});

describe('the usage chart', () => {
  it.each([
    [37, 40, [0, 10, 20, 30, 40]],
    [0, 1, [0, 1]],
    [-3, 1, [0, 1]],
    [1, 1, [0, 0.25, 0.5, 0.75, 1]],
    // A day of $0.10 and $0.20 peaks at 0.30000000000000004, a hair over 3 steps of 0.1:
    // the quotient is rounded before its ceiling, so the top stays 0.3.
    [0.1 + 0.2, 0.3, [0, 0.1, 0.2, 0.3]],
    [0.3, 0.3, [0, 0.1, 0.2, 0.3]],
    [0.7, 0.8, [0, 0.2, 0.4, 0.6, 0.8]],
    [9, 10, [0, 2.5, 5, 7.5, 10]],
    [1234, 1500, [0, 500, 1000, 1500]],
  ])('nice scale of a peak of %s: top %s', (peak, max, ticks) => {
    expect(niceScale(peak)).toEqual({ max, ticks });
  });

  const day = (values: number[]) => ({ date: '2026-12-17', values, total: values.reduce((a, b) => a + b, 0) });
  it('stacks bottom-up with a 2 px gap, skips empty parts and never draws a negative height', () => {
    const bar = barLayout(day([83, 0, 41.5, 0.6]), 0, 7, 560, 166);
    expect(bar.width).toBe(28);
    expect(bar.parts.map((part) => part.series)).toEqual([0, 2, 3]);
    expect(bar.parts[0]).toMatchObject({ y: CHART.baseline - 83, height: 83, radius: 0 });
    expect(bar.parts[1]).toMatchObject({ y: CHART.baseline - 124.5, height: 39.5 });
    for (const part of bar.parts) expect(part.height).toBeGreaterThan(0);
    // The top part is the tiny one: its radius is held to its height.
    expect(bar.parts[2].radius).toBeLessThanOrEqual(bar.parts[2].height);
  });

  it('keeps bars between 2 and 28 px and centres them in their column', () => {
    expect(barLayout(day([1]), 0, 365, 560, 1).width).toBe(2);
    const bar = barLayout(day([1]), 3, 30, 560, 1);
    expect(bar.x + bar.width / 2).toBeCloseTo(CHART.left + 3.5 * bar.column);
  });

  it('labels every column for 7 days and every fourth from the last for 30', () => {
    expect(Array.from({ length: 7 }, (_, i) => labelledDay(i, 7)).every(Boolean)).toBe(true);
    const labelled = Array.from({ length: 30 }, (_, i) => i).filter((i) => labelledDay(i, 30));
    expect(labelled).toEqual([1, 5, 9, 13, 17, 21, 25, 29]);
    expect([tooltipLeft(10, 560), tooltipLeft(300, 560), tooltipLeft(550, 560)]).toEqual([0, 210, 380]);
  });

  const model = (name: string, kind: 'local' | 'claude', tokens: number, costUsd = 0, steps = 1) => ({
    model: name,
    kind,
    steps,
    inputTokens: tokens,
    outputTokens: 0,
    costUsd,
    wallMs: 10,
  });
  const usage = (models: ReturnType<typeof model>[]): Usage => {
    const summary = {
      models,
      totals: { inputTokens: 0, outputTokens: 0, costUsd: 0, wallMs: 0 },
      claudeAvoided: { steps: 0, inputTokens: 0, outputTokens: 0, estimatedUsd: 0 },
    };
    const days: UsageDay[] = [{ ...summary, date: '2026-12-12' }];
    return { since: '2026-12-11T00:00:00.000Z', days, total: summary, today: { spentUsd: 0, limitUsd: null } };
  };

  it('names the first of two days with the same highest total as the peak', () => {
    const one = usage([model('local:a', 'local', 300)]);
    const tied: Usage = { ...one, days: [{ ...one.days[0], date: '2026-12-13' }, { ...one.days[0], date: '2026-12-15' }] };
    expect(usageChart(tied, 'tokens', 7).summary).toMatch(/; highest on Dec 13 at 300\.$/);
  });

  it('keeps six models as six series; seven give the five largest and Other models', () => {
    const six = ['a', 'b', 'c', 'd', 'e', 'f'].map((name, i) => model(`local:${name}`, 'local', 100 - i));
    expect(usageChart(usage(six), 'tokens', 7).series.map((s) => s.slot)).toEqual([1, 2, 3, 4, 5, 6]);
    const seven = [...six, model('claude:z', 'claude', 5000, 3)];
    const chart = usageChart(usage(seven), 'tokens', 7);
    expect(chart.series.map((s) => s.label)).toEqual(['local:a', 'local:b', 'local:c', 'local:d', 'claude:z', 'Other models']);
    expect(chart.days[1].values).toEqual([100, 99, 98, 97, 5000, 96 + 95]);
    expect(chart.days).toHaveLength(7);
    expect(chart.days[0].date).toBe('2026-12-11');
    expect(chart.summary).toBe('Tokens per day over the last 7 days: 5.6k in total across 6 models; highest on Dec 12 at 5.6k.');
  });

  it('gives the largest model by tokens its own series on the spend chart even when it costs nothing', () => {
    const models = [model('local:big', 'local', 9000), ...['a', 'b', 'c', 'd', 'e', 'f'].map((n) => model(`claude:${n}`, 'claude', 10, 1))];
    const chart = usageChart(usage(models), 'cost', 7);
    expect(chart.series[0]).toMatchObject({ label: 'local:big', slot: 1 });
    expect(chart.totals[0]).toBe(0);
    expect(usageChart(usage([]), 'cost', 7).summary).toBe('Spend per day over the last 7 days: none.');
  });
});
