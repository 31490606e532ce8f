import { describe, expect, it } from 'vitest';
import type { Qualification, Step } from '../../../records';
import { activityPhrase, argsTarget, prettyArgs, recentTools, subAgentCall, terminalRows, todoItems, toolDigest, toolName, toolTarget } from './tools';
import { contextLimit, contextStats, currentFollowUps, latestFollowUps } from './context';
import { answerArtifact, findingLocation, latestArtifact, parsePlan, planSections } from './artifacts';
import { stageLabel, stageTrack, stepLabel, stepStage } from './stages';
import { canStop, stoppedByYou, taskIdentity, taskLink } from './identity';
import { artifact, at, detail, ev, progress, step, task, toolBlock } from './testing/records';

describe('tool calls', () => {
  it.each([
    ['mcp__pelkrow__read', 'Read'],
    ['Task', 'Agent'],
    ['bash', 'Bash'],
    ['WebFetch', 'WebFetch'],
    ['constructor', 'constructor'],
  ])('toolName %s is %s', (name, shown) => {
    expect(toolName(name)).toBe(shown);
  });

  it.each([
    [{ file_path: '/workspace/src/a.ts' }, 'src/a.ts'],
    [{ path: '/workspacex/a' }, '/workspacex/a'],
    [{ query: 'q', command: 'ls -la' }, 'ls -la'],
    [{ command: 42, pattern: 'TODO' }, 'TODO'],
    ['not json', 'not json'],
    [[1, 2], '[1,2]'],
  ])('argsTarget of %j is %s', (args, target) => {
    expect(argsTarget(typeof args === 'string' ? args : JSON.stringify(args))).toBe(target);
  });

  it.each([
    ['{"file_path": "/workspace/src/\\"q\\".ts", "content": "cut sho', 'src/"q".ts'],
    [`{"command": "echo   a\\n  b"}`, 'echo a b'],
    [JSON.stringify({ command: 'x'.repeat(100) }), `${'x'.repeat(79)}…`],
    // Cut by code points: no half of a surrogate pair is left before the ellipsis.
    [JSON.stringify({ command: `${'x'.repeat(78)}😀😀😀` }), `${'x'.repeat(78)}😀…`],
  ])('toolTarget of %s', (args, target) => {
    expect(toolTarget(toolBlock('Bash', args))).toBe(target);
  });

  it.each<[string, unknown, { ok: boolean; preview: string } | null, boolean, string]>([
    ['Bash', { command: 'ls' }, null, true, 'Running… 3.0 s'],
    ['Bash', { command: 'ls' }, null, false, 'No result'],
    ['Bash', { command: 'ls' }, { ok: false, preview: '\n  exit   1: bad\nmore' }, false, 'exit 1: bad'],
    ['Bash', { command: 'ls' }, { ok: false, preview: '  ' }, false, 'Failed'],
    ['Write', { content: 'a\nb\n' }, { ok: true, preview: '' }, false, '2 lines'],
    ['Write', { content: 'a' }, { ok: true, preview: '' }, false, '1 line'],
    ['Edit', { old_string: 'a\nb', new_string: 'c' }, { ok: true, preview: '' }, false, '1 addition, 2 removals'],
    ['Read', { file_path: 'x' }, { ok: true, preview: '1\n2\n3\n' }, false, 'Read 3 lines'],
    ['Grep', { pattern: 'x' }, { ok: true, preview: '' }, false, 'Nothing found'],
    ['Grep', { pattern: 'x' }, { ok: true, preview: 'a:1\nb:2\nc:3' }, false, '3 matches'],
    ['Grep', { pattern: 'x' }, { ok: true, preview: 'a:1' }, false, '1 match'],
    ['Glob', { pattern: '*' }, { ok: true, preview: 'a\nb' }, false, '2 files'],
    ['TodoWrite', { todos: [] }, { ok: true, preview: 'ok' }, false, 'Updated the to-do list'],
    ['WebFetch', { url: 'u' }, { ok: true, preview: '\n\n  First line  \nsecond' }, false, 'First line'],
    ['WebFetch', { url: 'u' }, { ok: true, preview: '' }, false, 'Done'],
  ])('toolDigest of %s %j', (name, args, result, running, digest) => {
    const block = toolBlock(name, args, result, 2);
    expect(toolDigest(block, running, Date.parse(at(5)))).toBe(digest);
  });

  it('lists recent tools, to-dos, sub-agents, shell rows and the activity phrase', () => {
    const blocks = [
      toolBlock('Bash', { command: 'make' }, { ok: true, preview: 'built' }, 1),
      { ...toolBlock('TodoWrite', { todos: [{ content: 'a', status: 'completed' }, { content: 'b', status: 'odd' }, { status: 'x' }] }), key: 'k2' },
      { ...toolBlock('Task', { subagent_type: 'code-reviewer', prompt: 'Look\nhard', model: 'claude:opus' }), key: 'k3' },
      { ...toolBlock('Read', { file_path: '/workspace/a.ts' }), key: 'k4' },
    ];
    const rows = recentTools(blocks, new Set(['s1']), 2, Date.parse(at(3)));
    expect(rows.map((r) => [r.name, r.target, r.status])).toEqual([
      ['Agent', 'code-reviewer', 'running'],
      ['Read', 'a.ts', 'running'],
    ]);
    expect(activityPhrase(rows[1])).toBe('reading a.ts');
    expect(activityPhrase({ name: 'WebFetch', target: '', status: 'running' })).toBe('using WebFetch');
    expect(activityPhrase(null)).toBe('thinking');
    expect(activityPhrase({ ...rows[1]!, status: 'ok' })).toBe('thinking');
    expect(todoItems(blocks[1]!)).toEqual([
      { text: 'a', status: 'completed' },
      { text: 'b', status: 'pending' },
    ]);
    expect(todoItems(toolBlock('todo_write', '{"todos": 3}'))).toEqual([]);
    expect(todoItems(blocks[0]!)).toBeNull();
    expect(subAgentCall(blocks[2]!)).toEqual({ kind: 'code reviewer', description: 'Look', model: 'claude:opus' });
    expect(subAgentCall(blocks[0]!)).toBeNull();
    expect(terminalRows(blocks, new Set())).toEqual([{ key: 's1:1', command: 'make', output: 'built', status: 'ok' }]);
    expect(prettyArgs('{"a":1}')).toBe('{\n  "a": 1\n}');
    expect(prettyArgs('{"a":')).toBe('{"a":');
  });
});

describe('context and follow-ups', () => {
  const started = (maxTurns: number) => progress(1, { type: 'started', model: 'm', maxTurns });
  const usage = (turn: number, inputTokens: number) => progress(1, { type: 'usage', turn, inputTokens, outputTokens: 1 });
  const compacted = progress(1, { type: 'compacted', beforeTokens: 10 });

  it('counts turns and compactions since the last start', () => {
    expect(contextStats([started(40)])).toBeNull();
    expect(contextStats([started(40), usage(3, 900), compacted, usage(4, 300)])).toEqual({
      tokens: 300, turn: 4, maxTurns: 40, compactions: 1,
    });
    expect(contextStats([started(40), compacted, usage(3, 9), started(10)])).toMatchObject({ maxTurns: 10, compactions: 0 });
  });

  it('takes the last follow-up list, and an empty list from the store wins over older events', () => {
    const first = { id: 'f1', text: 'then test', by: 'you', at: at(1) };
    const events = [ev('task.follow_ups', 1, { taskId: 't1', followUps: [first] })];
    expect(latestFollowUps(events)).toEqual([first]);
    expect(latestFollowUps([])).toEqual([]);
    expect(currentFollowUps([], events)).toEqual([]);
    expect(currentFollowUps(undefined, events)).toEqual([first]);
  });

  it('reads the context size from the latest qualification by time', () => {
    const q = (startedAt: string, contextTokens: number, ref = 'box:qwen') =>
      ({ id: startedAt, ref, state: 'succeeded', report: { contextTokens }, error: null, startedAt, endedAt: null }) as unknown as Qualification;
    const list = [q('2026-03-01T12:00:00.5Z', 32000), q('2026-03-01T12:00:00Z', 8000), q(at(9), 1, 'other:m')];
    expect(contextLimit('box:qwen', list)).toBe(32000);
    expect(contextLimit(null, list)).toBeNull();
    expect(contextLimit('none:x', list)).toBeNull();
    expect(contextLimit('box:qwen', [q(at(9), 0)])).toBeNull();
  });
});

describe('artifacts', () => {
  it('finds the latest artifact by time, the text breaking a tie, the later one on an exact tie', () => {
    const d = detail({
      artifacts: [
        artifact({ id: 'a', kind: 'plan', createdAt: '2026-03-01T12:00:00.5Z' }),
        artifact({ id: 'b', kind: 'plan', createdAt: '2026-03-01T12:00:00Z' }),
        artifact({ id: 'c', kind: 'diff', createdAt: at(50) }),
      ],
    });
    expect(latestArtifact(d, 'plan')?.id).toBe('a');
    expect(latestArtifact(detail({ artifacts: [artifact({ id: 'x' }), artifact({ id: 'y' })] }), 'diff')?.id).toBe('y');
    expect(latestArtifact(null, 'plan')).toBeNull();
    const asked = detail({ artifacts: [artifact({ id: 'w', kind: 'walkthrough' })] });
    expect(answerArtifact(task({ mode: 'ask', state: 'done' }), asked)?.id).toBe('w');
    expect(answerArtifact(task({ mode: 'ask', state: 'failed' }), asked)).toBeNull();
  });

  it('reads a plan and its non-empty sections', () => {
    const plan = parsePlan(JSON.stringify({ goal: 'g', approach: 'a', files: ['x.ts'], acceptance: [], outOfScope: ['ui'], risks: [] }));
    expect(plan === null ? [] : planSections(plan).map((s) => [s.title, s.code])).toEqual([
      ['Files', true],
      ['Out of scope', false],
    ]);
    expect(parsePlan('{"goal": 1}')).toBeNull();
    expect(parsePlan('nope')).toBeNull();
    expect(findingLocation({ file: 'a.ts', line: 3 })).toBe('a.ts:3');
    expect(findingLocation({ file: 'a.ts' })).toBe('a.ts');
    expect(findingLocation({})).toBeNull();
  });
});

describe('stages and identity', () => {
  const endpoints = [{ name: 'box', tags: ['local'], baseUrl: 'http://10.0.0.2' }];

  it('lets the position win over the outcome of earlier stages', () => {
    const steps = [
      step({ id: 'p', kind: 'triage', role: 'planner', state: 'succeeded', model: 'claude:opus' }),
      step({ id: 'c', kind: 'agent', role: 'coder', state: 'failed', model: 'box:qwen' }),
    ];
    const track = stageTrack(task({ state: 'checks' }), steps, endpoints);
    expect(track.map((e) => [e.stage, e.state, e.who])).toEqual([
      ['plan', 'done', 'claude'],
      ['code', 'done', 'local'],
      ['checks', 'active', null],
      ['review', 'pending', null],
    ]);
    expect(track.map(stageLabel)).toEqual(['Plan · Claude', 'Code · local', 'Checks', 'Review']);
    const failed = stageTrack(task({ state: 'failed' }), steps, endpoints);
    expect(failed.map((e) => e.state)).toEqual(['done', 'failed', 'pending', 'pending']);
    const running = stageTrack(task({ state: 'done' }), [step({ kind: 'gates', state: 'running', role: null })], endpoints);
    expect(running.map((e) => [e.state, e.who])).toEqual([['done', null], ['done', null], ['active', 'checks'], ['done', null]]);
    expect(stepLabel({ kind: 'agent', role: 'coder' })).toBe('Agent · coder');
    expect(stepLabel({ kind: 'command', role: null })).toBe('command');
  });

  it.each<[Step['kind'], Step['role'], string | null]>([
    ['agent', 'final_reviewer', 'review'],
    ['agent', 'local_reviewer', 'review'],
    ['agent', 'planner', 'plan'],
    ['agent', 'coder', 'code'],
    ['gates', null, 'checks'],
    ['command', null, null],
  ])('a %s step as %s works in the %s stage', (kind, role, stage) => {
    expect(stepStage({ kind, role })).toBe(stage);
  });

  it('names a task by its worker, else by its last step', () => {
    const roster = {
      workers: [{ id: 'w1', name: 'Ada', type: 'dev', avatar: { glyph: 'A', color: 'blue' } }],
      types: [
        { id: 'dev', name: 'Everywhere dev', repo: null },
        { id: 'dev', name: 'Shell dev', repo: 'shell' },
      ],
      problems: [],
    } as never;
    expect(taskIdentity(task({ workerId: 'w1' }), [], roster)).toEqual({
      name: 'Ada', role: 'Shell dev', initial: 'A', color: 'blue', label: 'Ada · Shell dev',
    });
    expect(taskIdentity(task(), [step({ role: 'local_reviewer' })], roster).label).toBe('Local reviewer');
    expect(taskIdentity(task(), [step({ kind: 'gates', role: null })], null).name).toBe('Checks');
    expect(taskIdentity(task(), [], null)).toMatchObject({ name: 'Agent', initial: 'A', color: null });
  });

  it('links pull requests only by http and https addresses', () => {
    const pr = (number: number, url: string) => ({ repo: 'shell', number, url, headSha: 'a'.repeat(40) });
    const base = { ref: 'main', sha: 'b'.repeat(40), fetchRef: 'refs/pull/7/head' };
    const reviewer = task({ id: 'r', reviewOf: pr(7, 'https://git.example/pr/7') });
    expect(taskLink(reviewer, [])).toEqual({ kind: 'review', label: 'Review of PR #7', number: 7, url: 'https://git.example/pr/7' });
    expect(taskLink(task({ reviewOf: pr(7, 'javascript:alert(1)') }), [])?.url).toBeNull();
    expect(taskLink(task({ base }), [reviewer])).toEqual({
      kind: 'fix', label: 'Fix for PR #7 into main', number: 7, url: 'https://git.example/pr/7', into: 'main',
    });
    expect(taskLink(task({ base: { ...base, fetchRef: 'refs/heads/x' } }), [reviewer])).toMatchObject({
      label: 'Fix for a PR into main', number: null, url: null,
    });
    expect(taskLink(task(), [])).toBeNull();
  });

  it('knows when a task can be stopped and when the user stopped it', () => {
    expect(canStop(task({ state: 'checks' }))).toBe(true);
    expect(canStop(task({ state: 'checks', pausedAt: at(1) }))).toBe(false);
    expect(canStop(task({ state: 'awaiting_approval' }))).toBe(false);
    expect(stoppedByYou(task({ pausedAt: at(1), stateReason: 'Stopped by you; resume to continue' }))).toBe(true);
    expect(stoppedByYou(task({ pausedAt: null, stateReason: 'Stopped by you; resume to continue' }))).toBe(false);
  });
});
