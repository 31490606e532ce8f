import { describe, expect, it } from 'vitest';
import { Approval, Artifact, StreamEvent, type TaskDetail } from '../../records';
import { approvalFixture, artifactFixture, AT } from '../../records/test-fixtures/tasks';
import { listedFindings, parseBrowserCheck, screenshotsByPage } from './browser-check';
import { browserOfGates, changeRequestMessage, deliveringApproval, fixFindingMessage, fixRequest, reviewFindings } from './review-model';

const reviewEvent = (seq: number, summary: string) =>
  StreamEvent.parse({
    seq,
    at: AT,
    type: 'step.progress',
    data: {
      taskId: 't1',
      stepId: 's2',
      message: { type: 'review', verdict: 'request_changes', summary, comments: [{ file: 'a.ts', line: 3, comment: 'null check' }] },
    },
  });

describe('reviewFindings', () => {
  const artifactVerdict = { verdict: 'approve' as const, summary: 'old', comments: [] };

  it('takes the newest review reported on the stream over the artifact', () => {
    const found = reviewFindings([reviewEvent(1, 'first'), reviewEvent(2, 'second')], artifactVerdict);
    expect(found).toEqual({ summary: 'second', approved: false, items: [{ file: 'a.ts', line: 3, comment: 'null check' }] });
  });

  it('falls back to the artifact, then to nothing', () => {
    expect(reviewFindings([], artifactVerdict)).toEqual({ summary: 'old', approved: true, items: [] });
    expect(reviewFindings([], null)).toEqual({ summary: null, approved: null, items: [] });
  });
});

describe('deliveringApproval', () => {
  const approval = (id: string, change: Partial<Approval>) => Approval.parse({ ...approvalFixture, id, ...change });
  const detail = (approvals: Approval[]) => ({ approvals }) as unknown as TaskDetail;

  it('is the first pending deliver or merge approval of the task, the store before the detail', () => {
    const store = [
      approval('other-task', { taskId: 't2' }),
      approval('decided', { status: 'approved' }),
      approval('plan', { action: 'approve_plan' }),
    ];
    expect(deliveringApproval('t1', store, detail([approval('merge', { action: 'merge_pr' })]))?.id).toBe('merge');
    expect(deliveringApproval('t1', [approval('deliver', {}), ...store], detail([approval('merge', { action: 'merge_pr' })]))?.id).toBe('deliver');
    expect(deliveringApproval('t1', store, null)).toBe(null);
  });
});

describe('messages to the agent', () => {
  it('sends the heading and one line per comment, the note only when it has text', () => {
    const comments = [
      { file: 'src/a.ts', line: 4, text: 'Use a constant' },
      { file: 'README.md', line: 1, text: 'Typo' },
    ];
    expect(changeRequestMessage(comments, '  \n ')).toBe(
      'Please make these changes before I approve:\n- src/a.ts:4: Use a constant\n- README.md:1: Typo',
    );
    expect(changeRequestMessage([], '  and add tests ')).toBe('Please make these changes before I approve:\nand add tests');
  });

  it.each([
    [{ comment: 'Leaks a handle' }, 'Fix this review finding: Leaks a handle'],
    [{ file: 'a.ts', comment: 'x' }, 'Fix this review finding in a.ts: x'],
    [{ file: 'a.ts', line: 9, comment: 'x' }, 'Fix this review finding in a.ts:9: x'],
  ])('fix message for %j', (comment, text) => {
    expect(fixFindingMessage(comment)).toBe(text);
  });

  it('fixes a finding of a pull-request review with a task of its own, and steers any other task', () => {
    const finding = { file: 'a.ts', line: 9, comment: 'x' };
    const pullRequest = { repo: 'shell', number: 7, url: 'https://example.test/7', headSha: 'a'.repeat(40) };
    expect(fixRequest({ reviewOf: pullRequest }, 2, finding)).toEqual({ kind: 'fix_task', index: 2 });
    expect(fixRequest({ reviewOf: null }, 2, finding)).toEqual({ kind: 'steer', message: 'Fix this review finding in a.ts:9: x' });
  });
});

describe('browser check', () => {
  const gates = Artifact.parse({ ...artifactFixture, id: 'g', kind: 'gates', stepId: 's3' });
  const browser = (stepId: string | null) => Artifact.parse({ ...artifactFixture, id: 'b', kind: 'browser', stepId });

  it('shows the browser report only from the step of the newest checks', () => {
    expect(browserOfGates(browser('s3'), gates)?.id).toBe('b');
    expect(browserOfGates(browser('s2'), gates)).toBe(null);
    expect(browserOfGates(browser(null), { ...gates, stepId: null })).toBe(null);
    expect(browserOfGates(browser('s3'), null)).toBe(null);
  });

  const finding = (n: number, failing: boolean) => ({ kind: 'console_error' as const, path: `/p${n}`, message: `m${n}`, failing });

  it('lists failing findings first, five at most, and counts the rest', () => {
    const findings = [finding(1, false), finding(2, true), finding(3, false), finding(4, true), finding(5, false), finding(6, false), finding(7, true)];
    const { shown, more } = listedFindings(findings);
    expect(shown.map((f) => f.path)).toEqual(['/p2', '/p4', '/p7', '/p1', '/p3']);
    expect(more).toBe(2);
  });

  it('groups screenshots by page in order of first appearance', () => {
    const shots = [
      { path: '/b', shot: 'before' as const, artifactId: '1' },
      { path: '/a', shot: 'before' as const, artifactId: '2' },
      { path: '/b', shot: 'after' as const, artifactId: '3' },
    ];
    expect(screenshotsByPage(shots).map((g) => [g.path, g.shots.map((s) => s.artifactId)])).toEqual([
      ['/b', ['1', '3']],
      ['/a', ['2']],
    ]);
  });

  it('reads a report and refuses text that is not one', () => {
    const report = { passed: true, summary: 'ok', uiFiles: [], before: null, after: null, findings: [], screenshots: [] };
    expect(parseBrowserCheck(JSON.stringify(report))?.summary).toBe('ok');
    expect(parseBrowserCheck('{"passed": true}')).toBe(null);
    expect(parseBrowserCheck('not json')).toBe(null);
  });
});
