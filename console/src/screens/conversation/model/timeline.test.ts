import { describe, expect, it } from 'vitest';
import { buildTimeline, runningStepIds } from './timeline';
import { approval, artifact, at, detail, ev, progress, step, task } from './testing/records';
import type { TimelineBlock } from './blocks';

const shape = (blocks: TimelineBlock[]) => blocks.map((b) => b.key);

describe('buildTimeline', () => {
  it('gives an inbox task only its prompt, and a later state its current-state block', () => {
    expect(shape(buildTimeline({ task: task({ state: 'inbox' }), detail: null, events: [] }))).toEqual(['prompt']);
    const failed = buildTimeline({ task: task({ state: 'failed', updatedAt: at(9), stateReason: 'boom' }), detail: null, events: [] });
    expect(failed[1]).toMatchObject({ kind: 'state', key: 'state:current', at: at(9), from: null, to: 'failed', reason: 'boom' });
    const changed = ev('task.state_changed', 3, { taskId: 't1', from: 'inbox', to: 'failed', reason: null });
    expect(shape(buildTimeline({ task: task({ state: 'failed' }), detail: null, events: [changed] }))).toEqual([
      'prompt',
      `state:${changed.seq}`,
    ]);
  });

  it('orders by time, then prompt, step, others, approval, then position', () => {
    const t = task({ createdAt: at(1), state: 'inbox' });
    const said = progress(1, { type: 'assistant', turn: 1, text: 'hi' });
    const blocks = buildTimeline({
      task: t,
      detail: detail({ steps: [step({ startedAt: at(1) })], approvals: [approval({ createdAt: at(1) })] }),
      events: [said],
    });
    expect(blocks.map((b) => b.kind)).toEqual(['prompt', 'step', 'assistant', 'approval']);
    // Times are compared as times: ".5" within the same second is later than the whole second.
    const early = progress(0, { type: 'assistant', turn: 1, text: 'a' });
    const late = { ...progress(0, { type: 'assistant', turn: 1, text: 'b' }), at: '2026-03-01T12:00:00.5Z' };
    const lateFirst = buildTimeline({ task: t, detail: null, events: [late, early] });
    expect(lateFirst.filter((b) => b.kind === 'assistant').map((b) => (b.kind === 'assistant' ? b.text : ''))).toEqual(['a', 'b']);
  });

  it('pairs tool results with their call per step and call id, dropping orphans', () => {
    const call = (stepId: string) => progress(2, { type: 'tool_call', turn: 1, id: 'c1', name: 'Read', args: '{}' }, stepId);
    const result = (stepId: string, preview: string) =>
      progress(3, { type: 'tool_result', turn: 1, id: 'c1', name: 'Read', ok: true, preview }, stepId);
    const blocks = buildTimeline({
      task: task(),
      detail: null,
      events: [call('s1'), call('s2'), result('s2', 'two'), result('s3', 'orphan'), result('s1', 'one')],
    });
    const tools = blocks.filter((b) => b.kind === 'tool');
    expect(tools.map((b) => (b.kind === 'tool' ? [b.stepId, b.result?.preview] : null))).toEqual([
      ['s1', 'one'],
      ['s2', 'two'],
    ]);
  });

  it('replaces steps and approvals only while they are still running or pending', () => {
    const running = step({ id: 's1', state: 'running' });
    const done = step({ id: 's2', state: 'succeeded' });
    const events = [
      ev('step.finished', 4, { step: { ...running, state: 'failed' } }),
      ev('step.finished', 4, { step: { ...done, state: 'failed' } }),
      ev('approval.decided', 7, { approval: approval({ id: 'a1', status: 'approved' }) }),
      ev('approval.decided', 7, { approval: approval({ id: 'a2', status: 'rejected' }) }),
    ];
    const blocks = buildTimeline({
      task: task(),
      detail: detail({
        steps: [running, done],
        approvals: [approval({ id: 'a1' }), approval({ id: 'a2', status: 'approved' })],
      }),
      events,
    });
    const byKey = new Map(blocks.map((b) => [b.key, b]));
    expect(byKey.get('step:s1')).toMatchObject({ step: { state: 'failed' } });
    expect(byKey.get('step:s2')).toMatchObject({ step: { state: 'succeeded' } });
    expect(byKey.get('approval:a1')).toMatchObject({ approval: { status: 'approved' } });
    expect(byKey.get('approval:a2')).toMatchObject({ approval: { status: 'approved' } });
  });

  it('reads every progress message into its block', () => {
    const events = [
      progress(2, { type: 'started', model: 'local:qwen', maxTurns: 40 }),
      progress(2, { type: 'assistant', turn: 1, text: '   ' }),
      progress(3, { type: 'assistant', turn: 1, text: ' Done it. ' }),
      progress(3, { type: 'usage', turn: 1, inputTokens: 100, outputTokens: 10 }),
      progress(3, { type: 'usage', turn: 1, inputTokens: 150, outputTokens: 20 }),
      progress(3, { type: 'usage', turn: 2, inputTokens: 50, outputTokens: 5 }),
      progress(4, { type: 'rate_limit', status: 'allowed', resetAt: null, window: null, utilization: null }),
      progress(4, { type: 'rate_limit', status: 'rejected', resetAt: null, window: 'five_hour', utilization: 1 }),
      progress(4, { type: 'steer', text: 'use tabs' }),
      progress(4, { type: 'question', text: 'which port?' }),
      progress(4, { type: 'compacted', beforeTokens: 123456, afterTokens: 2345, probe: 'failed' }),
      progress(4, { type: 'compacted', beforeTokens: 1000 }),
      progress(4, { type: 'qualification', report: {} as never }),
      progress(5, { type: 'finished', status: 'completed', summary: 'Done it.', turns: 2, usage: { inputTokens: 1, outputTokens: 1 } }),
    ];
    const blocks = buildTimeline({ task: task(), detail: detail({ steps: [step()] }), events });
    expect(blocks.map((b) => b.kind)).toEqual([
      'prompt', 'step', 'assistant', 'rate_limit', 'steer', 'question', 'note', 'note', 'finished', 'state',
    ]);
    const stepBlock = blocks[1]!;
    expect(stepBlock).toMatchObject({ maxTurns: 40, live: { inputTokens: 200, outputTokens: 25 } });
    expect(blocks.filter((b) => b.kind === 'note').map((b) => (b.kind === 'note' ? b.text : ''))).toEqual([
      'Context compacted (123,456 → 2,345 tokens); the resume check missed something, so more was kept',
      'Context compacted (from 1,000 tokens)',
    ]);
    expect(blocks[8]).toMatchObject({ kind: 'finished', showSummary: false });
    const review = progress(5, { type: 'review', verdict: 'approve', summary: 'LGTM ', comments: [] });
    const fin = progress(6, { type: 'finished', status: 'completed', summary: 'Other', turns: 1, usage: { inputTokens: 0, outputTokens: 0 } });
    const after = buildTimeline({ task: task(), detail: null, events: [review, fin] });
    expect(after.map((b) => b.kind)).toEqual(['prompt', 'review', 'finished', 'state']);
    expect(after[2]).toMatchObject({ showSummary: true });
  });

  it('turns artifacts into their blocks, hiding a walkthrough its finished step already shows', () => {
    const finished = progress(4, { type: 'finished', status: 'completed', summary: 's', turns: 1, usage: { inputTokens: 0, outputTokens: 0 } });
    const artifacts = [
      artifact({ id: 'brief', kind: 'brief' }),
      artifact({ id: 'd', kind: 'diff' }),
      artifact({ id: 'g', kind: 'gates' }),
      artifact({ id: 'w1', kind: 'walkthrough', stepId: 's1' }),
      artifact({ id: 'w2', kind: 'walkthrough', stepId: 's2' }),
      artifact({ id: 'w3', kind: 'walkthrough', stepId: null }),
      artifact({ id: 'shot', kind: 'screenshot' }),
    ];
    const blocks = buildTimeline({ task: task(), detail: detail({ artifacts }), events: [finished] });
    expect(blocks.filter((b) => b.key.startsWith('artifact:')).map((b) => [b.key, b.kind])).toEqual([
      ['artifact:d', 'diff'],
      ['artifact:g', 'gates'],
      ['artifact:w2', 'summary'],
      ['artifact:w3', 'summary'],
      ['artifact:shot', 'artifact'],
    ]);
  });

  it('is deterministic and its keys are unique', () => {
    const events = [progress(2, { type: 'assistant', turn: 1, text: 'x' }), ev('artifact.added', 2, { artifact: artifact({ createdAt: at(2) }) })];
    const input = { task: task(), detail: detail({ steps: [step({ startedAt: at(2) })] }), events };
    const first = buildTimeline(input);
    expect(shape(buildTimeline(input))).toEqual(shape(first));
    expect(new Set(shape(first)).size).toBe(first.length);
    expect(runningStepIds(first)).toEqual(new Set(['s1']));
  });
});
