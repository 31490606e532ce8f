import { describe, expect, test } from 'vitest';
import { ApiError, ApiRoutes } from '../src/api';
import { TaskLedger, type Task } from '../src/records';
import { buildTimeline, parsePlan, parseGates, parseReviewVerdict, TIMELINE_BLOCK_KINDS } from '../src/screens/conversation/model';
import { parseUnifiedDiff } from '../src/screens/review/diff';
import { contractStandin, expectContractKept } from './support/contract';
import { routeOf } from './support/recording';
import { waitFor } from './support/standin';

// The routes and events the conversation, workspace, approvals and review screens live on,
// through the real ApiClient against the stand-in: a simulated task shows every block kind,
// its artifacts read as the screens read them, and spending, budgets, decisions and finding
// fixes answer with exactly their records.

const REPO = 'standin/demo';
// The route modules this file holds to the contract.
const COVERS = ['spending.js'];

describe('the stand-in serves the conversation road', () => {
  const contract = contractStandin({ PELKROW_STANDIN_STEP_MS: '0' });
  const { calls, streamed, streamErrors } = contract;

  const advance = async (id: string) => (await contract.standin.control('POST', `/__standin/tasks/${id}/advance`)).status;
  const advanceUntilWaiting = async (id: string) => {
    for (let beats = 0; (await advance(id)) === 200; beats++) expect(beats).toBeLessThan(50);
  };
  const setLimit = async (id: string, limitUsd: number | null) => {
    const response = await fetch(`${contract.standin.url}/__standin/tasks/${id}/budget`, {
      method: 'POST',
      headers: { authorization: `Bearer ${contract.standin.token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ limitUsd }),
    });
    expect(response.status).toBe(200);
  };
  const refusal = async (call: Promise<unknown>) => {
    const error = await call.then(
      () => undefined,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    return [(error as ApiError).status, (error as ApiError).code];
  };

  let asked: Task;

  test('an asking task shows every block kind and every progress message on its way to the approval', async () => {
    asked = await contract.api.createTask({ prompt: 'Greet the reader', repo: REPO, mode: 'ask' });
    const early = await contract.api.steerTask(asked.id, 'Keep it short');
    const dropped = await contract.api.steerTask(asked.id, 'Never mind', { when: 'after' });
    // Cancelling a follow-up leaves exactly the others; the last one leaves an empty list.
    expect((await contract.api.cancelFollowUp(asked.id, dropped.followUpId!)).followUps.map((f) => f.id)).toEqual([early.followUpId]);
    await advanceUntilWaiting(asked.id);
    expect((await contract.api.getTask(asked.id)).task.state).toBe('blocked_on_user');
    // The question waits as a pending approval; answering the task decides it with the answer.
    const [question] = (await contract.api.listApprovals('pending')).approvals.filter((a) => a.taskId === asked.id);
    expect([question?.action, question?.summary]).toEqual(['answer_question', 'Should the new line go at the top of README.md?']);
    expect((await contract.api.answerTask(asked.id, 'At the top')).state).toBe('in_progress');
    expect((await contract.api.getTask(asked.id)).approvals).toMatchObject([{ id: question!.id, status: 'approved', reason: 'At the top' }]);
    expect(await refusal(contract.api.decideApproval(question!.id, { decision: 'approve' }))).toEqual([409, 'conflict']);
    await waitFor('the decided question on the stream', () =>
      streamed.find((event) => event.type === 'approval.decided' && event.data.approval.id === question!.id),
    );
    const questionEvents = streamed.flatMap((event) =>
      (event.type === 'approval.requested' || event.type === 'approval.decided') && event.data.approval.id === question!.id
        ? [[event.type, event.data.approval.status]]
        : [],
    );
    expect(questionEvents).toEqual([
      ['approval.requested', 'pending'],
      ['approval.decided', 'approved'],
    ]);
    expect(await contract.api.steerTask(asked.id, 'Mention the farewell', { when: 'now' })).toEqual({ delivery: 'now' });
    await advanceUntilWaiting(asked.id);

    const detail = await contract.api.getTask(asked.id);
    expect(detail.task.state).toBe('awaiting_approval');
    expect(detail.steps.map((step) => [step.kind, step.state])).toEqual([
      ['triage', 'succeeded'],
      ['agent', 'succeeded'],
      ['gates', 'succeeded'],
      ['review', 'succeeded'],
    ]);
    const { events } = await contract.api.listTaskEvents(asked.id);
    const messages = new Set(events.flatMap((event) => (event.type === 'step.progress' ? [event.data.message.type] : [])));
    expect([...messages].sort()).toEqual(
      ['assistant', 'compacted', 'finished', 'question', 'rate_limit', 'review', 'started', 'steer', 'tool_call', 'tool_result', 'usage'].sort(),
    );
    const blocks = buildTimeline({ task: detail.task, detail, events });
    expect([...new Set(blocks.map((block) => block.kind))].sort()).toEqual([...TIMELINE_BLOCK_KINDS].sort());
    // Every tool call found its result.
    expect(blocks.filter((block) => block.kind === 'tool' && block.result === null)).toEqual([]);
  });

  test('each artifact reads as the screens read it', async () => {
    const detail = await contract.api.getTask(asked.id);
    const byKind = new Map(detail.artifacts.map((artifact) => [artifact.kind, artifact]));
    expect([...byKind.keys()]).toEqual(['plan', 'diff', 'gates', 'log', 'review', 'walkthrough', 'screenshot']);
    const read = (kind: string) => contract.api.artifactContent(byKind.get(kind as never)!.id);

    const files = parseUnifiedDiff(await read('diff'));
    expect(files.map((f) => [f.path, f.status, f.binary, f.modeChange, f.hunks.length])).toEqual([
      ['README.md', 'modified', false, null, 1],
      ['src/greeting.ts', 'modified', false, null, 1],
      ['docs/new-name.md', 'renamed', false, null, 0],
      ['src/theme.css', 'copied', false, null, 1],
      ['scripts/run.sh', 'modified', false, '100644 → 100755', 0],
      ['assets/logo.png', 'modified', true, null, 0],
      ['docs/café.md', 'modified', false, null, 1],
      ['config/win.ini', 'modified', false, null, 1],
    ]);
    expect(files[0]!.hunks[0]!.lines.map((line) => line.text)).toContain('Greet the reader');
    expect(files[7]!.hunks[0]!.lines.map((line) => [line.kind, line.text])).toEqual([
      ['context', '[core]'],
      ['del', 'eol=lf'],
      ['add', 'eol=crlf'],
    ]);
    expect(parsePlan(await read('plan'))?.files).toEqual(['README.md', 'src/greeting.ts']);
    expect(parseGates(await read('gates'))?.passed).toBe(true);
    const verdict = parseReviewVerdict(await read('review'));
    expect(verdict?.verdict).toBe('request_changes');
    expect(verdict?.comments).toHaveLength(3);
    expect(await read('walkthrough')).toContain('## What changed');
    expect(byKind.get('screenshot')!.mediaType).toBe('image/svg+xml');
    expect(byKind.get('log')!.mediaType).toBe('text/plain');
  });

  test('the ledger counts every model, and a finding starts a fix into the branch', async () => {
    const ledger = await contract.api.getTaskLedger(asked.id);
    expect(ledger.models.map((row) => [row.model, row.kind, row.steps])).toEqual([
      ['local:standin-mini', 'local', 1],
      ['local:standin-coder', 'local', 1],
      ['claude:standin-reviewer', 'claude', 1],
    ]);
    expect(ledger.totals.costUsd).toBeCloseTo(0.42);
    expect(ledger.budget).toEqual({ limitUsd: 5, extraUsd: 0, spentUsd: 0.42 });

    const fix = await contract.api.fixFinding(asked.id, 0);
    expect(fix.prompt).toBe('Fix the review finding in src/greeting.ts:2: Use plain quotes for the farewell, like the greeting.');
    const withBase = await waitFor('the fix to name its base', () =>
      streamed.find((event) => event.type === 'task.updated' && event.data.task.id === fix.id && event.data.task.base !== null),
    );
    expect(withBase.type === 'task.updated' && withBase.data.task.base).toMatchObject({ ref: asked.branch });
    expect(await refusal(contract.api.fixFinding(asked.id, 3))).toEqual([404, 'not_found']);
    expect(await refusal(contract.api.call(ApiRoutes.fixFinding, { params: { id: asked.id, index: 'x' } }))).toEqual([400, 'bad_request']);
  });

  test('a task paused at its budget goes on once the budget is raised', async () => {
    const task = await contract.api.createTask({ prompt: 'Spend a little', repo: REPO });
    await setLimit(task.id, 0.1);
    await advanceUntilWaiting(task.id);
    const paused = (await contract.api.getTask(task.id)).task;
    expect([paused.state, paused.stateReason]).toEqual(['blocked_on_user', 'Budget reached: $0.42 of $0.10']);

    for (const addUsd of [0, -1, 10000.01]) {
      expect(await refusal(contract.api.call(ApiRoutes.raiseTaskBudget, { params: { id: task.id }, body: { addUsd } }))).toEqual([
        400,
        'bad_request',
      ]);
    }
    expect((await contract.api.raiseTaskBudget(task.id, 0.2)).state).toBe('blocked_on_user');
    expect((await contract.api.raiseTaskBudget(task.id, 1)).state).toBe('local_review');
    expect((await contract.api.getTaskLedger(task.id)).budget).toEqual({ limitUsd: 0.1, extraUsd: 1.2, spentUsd: 0.42 });
    await advanceUntilWaiting(task.id);
    expect((await contract.api.getTask(task.id)).task.state).toBe('awaiting_approval');

    // The approval is turned down with a reason; the asking task's is approved.
    const [pending] = (await contract.api.getTask(task.id)).approvals;
    expect(await contract.api.decideApproval(pending!.id, { decision: 'reject', reason: 'Not this week' })).toMatchObject({
      status: 'rejected',
      reason: 'Not this week',
    });
    expect((await contract.api.getTask(task.id)).task.state).toBe('cancelled');
    expect(await refusal(contract.api.raiseTaskBudget(task.id, 1))).toEqual([409, 'conflict']);
    const [other] = (await contract.api.getTask(asked.id)).approvals;
    expect((await contract.api.decideApproval(other!.id, { decision: 'approve' })).status).toBe('approved');
    expect((await contract.api.getTask(asked.id)).task.state).toBe('done');
    expect(await refusal(contract.api.getTaskLedger('no-such-task'))).toEqual([404, 'not_found']);
  });

  test('a question skipped from its approval lets the task go on with what the user added', async () => {
    const task = await contract.api.createTask({ prompt: 'Ask and skip', repo: REPO, mode: 'ask' });
    await advanceUntilWaiting(task.id);
    const [question] = (await contract.api.getTask(task.id)).approvals;
    expect([question?.action, question?.status]).toEqual(['answer_question', 'pending']);
    expect(await contract.api.decideApproval(question!.id, { decision: 'reject', reason: 'Your call' })).toMatchObject({
      status: 'rejected',
      reason: 'Your call',
    });
    expect((await contract.api.getTask(task.id)).task.state).toBe('in_progress');
    expect(await refusal(contract.api.answerTask(task.id, 'Too late'))).toEqual([409, 'conflict']);
    await advanceUntilWaiting(task.id);
    expect((await contract.api.getTask(task.id)).task.state).toBe('awaiting_approval');
    const { events } = await contract.api.listTaskEvents(task.id);
    const steers = events.flatMap((event) =>
      event.type === 'step.progress' && event.data.message.type === 'steer' ? [event.data.message.text] : [],
    );
    expect(steers).toEqual(['Your call']);
  });

  test('every answer and every streamed event holds exactly what its record names', async () => {
    const called = new Set(calls.map((call) => routeOf(call.method, call.path)?.id));
    for (const id of ['getTaskLedger', 'raiseTaskBudget', 'fixFinding', 'steerTask', 'cancelFollowUp', 'answerTask', 'decideApproval']) {
      expect(called.has(id), id).toBe(true);
    }
    await expectContractKept(calls, COVERS);
    for (const call of calls.filter((c) => routeOf(c.method, c.path)?.id === 'getTaskLedger' && c.status === 200)) {
      expect(TaskLedger.parse(JSON.parse(call.text))).toEqual(JSON.parse(call.text));
    }
    expect(streamErrors).toEqual([]);
    const queues = streamed.flatMap((event) =>
      event.type === 'task.follow_ups' && event.data.taskId === asked.id ? [event.data.followUps] : [],
    );
    // The agent took the queue when it started: the last list is empty.
    expect(queues.at(-1)).toEqual([]);
  });
});
