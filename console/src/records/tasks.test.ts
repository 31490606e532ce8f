/// <reference types="node" />
process.env.TZ = 'Europe/Berlin';

import { describe, expect, it } from 'vitest';
import { ApprovalDecision } from './approvals';
import {
  AgentMessage,
  Attachment,
  base64DecodedLength,
  CreateTaskRequest,
  isTerminalTaskState,
  readGatesReport,
  readReviewVerdict,
  SteerRequest,
  Task,
  TaskStateName,
} from './tasks';
import { taskFixture } from './test-fixtures/tasks';

function issuesOf(result: { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } }) {
  return (result.error?.issues ?? []).map((issue) => ({ path: issue.path.join('.'), message: issue.message }));
}

describe('Task', () => {
  it('fills declared defaults, keeps optional members absent and drops unknown ones', () => {
    const task = Task.parse({ ...taskFixture, surprise: 1 });
    expect(task).toMatchObject({ mode: 'auto_edit', ticket: null, pullRequest: null, reviewOf: null, base: null });
    for (const key of ['playbook', 'labels', 'guestId', 'pausedAt', 'workerId', 'surprise']) {
      expect(task, key).not.toHaveProperty(key);
    }
  });

  it('refuses a present member of the wrong type instead of defaulting it', () => {
    expect(Task.safeParse({ ...taskFixture, mode: null }).success).toBe(false);
  });

  it.each([
    [0, true],
    [4, true],
    [5, false],
    [1.5, false],
    [-1, false],
  ])('priority %s -> %s', (priority, accepted) => {
    expect(Task.safeParse({ ...taskFixture, priority }).success).toBe(accepted);
  });

  it('fills the defaults of a playbook run', () => {
    const task = Task.parse({ ...taskFixture, playbook: { name: 'triage-bugs' } });
    expect(task.playbook).toEqual({ name: 'triage-bugs', inputs: {}, area: null, preset: null });
  });

  it('knows the terminal states', () => {
    const terminal = TaskStateName.options.filter(isTerminalTaskState);
    expect(terminal).toEqual(['done', 'failed', 'cancelled']);
  });
});

describe('CreateTaskRequest', () => {
  it('needs a prompt or a playbook', () => {
    const result = CreateTaskRequest.safeParse({ prompt: '   ', repo: 'shell' });
    expect(issuesOf(result)).toEqual([{ path: 'prompt', message: 'A prompt or a playbook is required' }]);
  });

  it('reports the rule together with the other issues', () => {
    const paths = issuesOf(CreateTaskRequest.safeParse({ prompt: ' ', repo: '', priority: 9 })).map((i) => i.path);
    expect(paths.sort()).toEqual(['priority', 'prompt', 'repo']);
    expect(CreateTaskRequest.safeParse(null).success).toBe(false);
  });

  it('takes a playbook without a prompt and fills the defaults', () => {
    expect(CreateTaskRequest.parse({ repo: ' shell ', playbook: 'triage-bugs' })).toEqual({
      prompt: '',
      repo: 'shell',
      priority: 2,
      checks: [],
      mode: 'auto_edit',
      labels: [],
      playbook: 'triage-bugs',
    });
  });

  it('trims the prompt and the checks', () => {
    const request = CreateTaskRequest.parse({ prompt: '  fix it \n', repo: 'shell', checks: [' npm test '] });
    expect(request.prompt).toBe('fix it');
    expect(request.checks).toEqual(['npm test']);
  });

  it('refuses a fifth attachment', () => {
    const attachment = { name: 'a.txt', mediaType: 'text/plain', data: 'aGVsbG8=' };
    const base = { prompt: 'x', repo: 'shell' };
    expect(CreateTaskRequest.safeParse({ ...base, attachments: Array(4).fill(attachment) }).success).toBe(true);
    expect(CreateTaskRequest.safeParse({ ...base, attachments: Array(5).fill(attachment) }).success).toBe(false);
  });
});

describe('Attachment', () => {
  const MiB = 1_048_576;
  const ofBytes = (bytes: number) => ({
    name: 'photo.png',
    mediaType: 'image/png',
    data: Buffer.alloc(bytes, 7).toString('base64'),
  });

  it('takes exactly 1 MiB and refuses one byte more', () => {
    expect(Attachment.safeParse(ofBytes(MiB)).success).toBe(true);
    expect(issuesOf(Attachment.safeParse(ofBytes(MiB + 1)))).toEqual([
      { path: 'data', message: 'An attachment may be at most 1024 KiB' },
    ]);
  });

  it('reports an oversize file beside a bad name', () => {
    const paths = issuesOf(Attachment.safeParse({ ...ofBytes(MiB + 1), name: 'a/b' })).map((i) => i.path);
    expect(paths.sort()).toEqual(['data', 'name']);
  });

  it('computes the decoded length from the padding', () => {
    for (const bytes of [1, 2, 3, 4, 5, 6, 1000]) {
      const text = Buffer.alloc(bytes).toString('base64');
      expect(base64DecodedLength(text), text).toBe(bytes);
    }
  });

  it.each([
    [{ name: 'dir/photo.png' }, 'name', 'a file name, no path'],
    [{ name: 'dir\\photo.png' }, 'name', 'a file name, no path'],
    [{ data: 'not base64!' }, 'data', 'base64'],
  ])('refuses %j with its message', (change, path, message) => {
    expect(issuesOf(Attachment.safeParse({ ...ofBytes(3), ...change }))).toEqual([{ path, message }]);
  });

  it('is closed: an unnamed member fails', () => {
    const result = Attachment.safeParse({ ...ofBytes(3), size: 3 });
    expect(result.success).toBe(false);
  });

  it('refuses a media type outside the list', () => {
    expect(Attachment.safeParse({ ...ofBytes(3), mediaType: 'application/x-msdownload' }).success).toBe(false);
  });
});

describe('ApprovalDecision', () => {
  it.each([
    ['x'.repeat(2000), true],
    [`  ${'x'.repeat(2000)}  `, true],
    ['x'.repeat(2001), false],
    ['   ', false],
  ])('reject reason of %#', (reason, accepted) => {
    expect(ApprovalDecision.safeParse({ decision: 'reject', reason }).success).toBe(accepted);
  });

  it('drops a reason sent with approve and refuses an unknown decision', () => {
    expect(ApprovalDecision.parse({ decision: 'approve', reason: 'fine' })).toEqual({ decision: 'approve' });
    expect(ApprovalDecision.safeParse({ decision: 'maybe' }).success).toBe(false);
  });
});

describe('steering and agent messages', () => {
  it('SteerRequest defaults to now', () => {
    expect(SteerRequest.parse({ message: ' look at x ' })).toEqual({ message: 'look at x', when: 'now' });
  });

  it('picks the agent message variant by type', () => {
    expect(AgentMessage.parse({ type: 'review', verdict: 'approve', summary: 'ok' })).toEqual({
      type: 'review',
      verdict: 'approve',
      summary: 'ok',
      comments: [],
    });
    expect(AgentMessage.safeParse({ type: 'thinking', text: 'hm' }).success).toBe(false);
    expect(AgentMessage.safeParse({ type: 'usage', turn: 1, inputTokens: -1, outputTokens: 0 }).success).toBe(false);
  });
});

describe('artifact contents', () => {
  it('reads a gates report and a review verdict, or nothing', () => {
    expect(readGatesReport('{"passed":true,"results":[]}')).toEqual({ passed: true, results: [] });
    expect(readGatesReport('not json')).toBeUndefined();
    expect(readGatesReport('{"passed":"yes"}')).toBeUndefined();
    expect(readReviewVerdict('{"verdict":"request_changes","summary":"s"}')?.comments).toEqual([]);
    expect(readReviewVerdict('[]')).toBeUndefined();
  });
});
