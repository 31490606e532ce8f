import { renderToStaticMarkup } from 'react-dom/server';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { approvalFixture } from '../../records/test-fixtures/tasks';
import type { Approval, TaskBudget } from '../../records';
import type { StoreState } from '../../store';
import { StoreProvider } from '../../store';
import { fakeStore } from '../../frame/testing/fake-store';
import { makeTask } from '../../frame/testing/tasks';
import {
  ApprovalCard,
  RaiseBudgetForm,
  approvalActionLabel,
  approvalCopy,
  budgetStatus,
  initialRaiseUsd,
  modelChipKind,
  parseOutboundEmail,
  taskBudgetStatus,
  validRaiseUsd,
} from '.';

const render = (node: ReactNode, state: Partial<StoreState> = {}) =>
  renderToStaticMarkup(<StoreProvider store={fakeStore(state)}>{node}</StoreProvider>);

const approval = (extra: Partial<Approval> = {}): Approval => ({
  ...(approvalFixture as unknown as Approval),
  summary: 'Deliver branch pk/t1',
  ...extra,
});

describe('approval words', () => {
  it.each([
    ['deliver_branch', 'Approval needed: Deliver branch', 'Approve', 'Reject…', 'What should it do instead?'],
    ['approve_plan', 'Plan approval needed', 'Approve the plan', 'Reject plan…', 'What should the plan change?'],
    ['post_review', 'Post this review?', 'Post', 'Don’t post…', 'Why not post it? The findings stay on the task.'],
    ['launch_rocket', 'Approval needed: launch_rocket', 'Approve', 'Reject…', 'What should it do instead?'],
  ])('%s', (action, title, approve, reject, question) => {
    expect(approvalCopy(action)).toMatchObject({ title, approve, reject, rejectQuestion: question });
  });

  it('labels known actions and lets unknown ones, even prototype names, show themselves', () => {
    expect(approvalActionLabel('merge_pr')).toBe('Merge pull request');
    expect(approvalActionLabel('constructor')).toBe('constructor');
    expect(approvalCopy('toString').title).toBe('Approval needed: toString');
  });
});

describe('parseOutboundEmail', () => {
  const headers = 'From: pk@example.com\r\nTo: a@x.com, , b@x.com\r\nSubject: Hello';
  it.each<[string, string, Partial<ReturnType<typeof parseOutboundEmail>> | null]>([
    ['full', `Reply to Ann\r\n\r\n${headers}\r\nCc: c@x.com\r\nIn reply to: <m1>\r\n\r\nHi,\n\nthanks.\n\n`, {
      headline: 'Reply to Ann',
      to: ['a@x.com', 'b@x.com'],
      cc: ['c@x.com'],
      inReplyTo: '<m1>',
      attached: null,
      body: 'Hi,\n\nthanks.',
    }],
    ['headers to the end give an empty body', `Note\n\n${headers}`, { body: '', cc: [] }],
    ['a repeated header keeps the last', `N\n\n${headers}\nSubject: Second\n\nB`, { subject: 'Second' }],
    ['an unknown header is no parse', `N\n\n${headers}\nBcc: d@x.com\n\nB`, null],
    ['a missing To is no parse', 'N\n\nFrom: a\nSubject: s\n\nB', null],
    ['no blank line is no parse', 'Just a summary', null],
  ])('%s', (_name, text, expected) => {
    const parsed = parseOutboundEmail(text);
    if (expected === null) expect(parsed).toBeNull();
    else expect(parsed).toMatchObject(expected);
  });
});

describe('budgets', () => {
  it.each<[number, number | null, number | null, string, string]>([
    [1, null, null, '$1.00 · no budget', 'accent'],
    [3.99, 5, 0.798, '$3.99 of $5.00', 'accent'],
    [4, 5, 0.8, '$4.00 of $5.00', 'warning'],
    [5, 5, 1, '$5.00 of $5.00', 'danger'],
    [6, 5, 1.2, '$6.00 of $5.00', 'danger'],
    [0, 0, 1, '$0 of $0', 'danger'],
  ])('%d spent of %s', (spent, limit, fraction, label, tone) => {
    const status = budgetStatus(spent, limit);
    expect(status.label).toBe(label);
    expect(status.tone).toBe(tone);
    if (fraction === null) expect(status.fraction).toBeNull();
    else expect(status.fraction).toBeCloseTo(fraction);
  });

  it('counts the money added, and the raise field starts at the limit rounded up', () => {
    const budget: TaskBudget = { limitUsd: 5, extraUsd: 2, spentUsd: 7 };
    const status = taskBudgetStatus(budget);
    expect(status.label).toBe('$7.00 of $7.00');
    expect(initialRaiseUsd(status)).toBe(7);
    expect(initialRaiseUsd(taskBudgetStatus({ limitUsd: 0.4, extraUsd: 0, spentUsd: 1 }))).toBe(1);
    expect(initialRaiseUsd({ limitUsd: null })).toBe(1);
    expect(initialRaiseUsd({ limitUsd: 2.4 })).toBe(3);
    expect(taskBudgetStatus({ limitUsd: null, extraUsd: 3, spentUsd: 1 }).fraction).toBeNull();
  });

  it.each([
    [0, false],
    [0.01, true],
    [10_000, true],
    [10_000.01, false],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
  ])('a raise of %d is valid: %s', (amount, valid) => {
    expect(validRaiseUsd(amount)).toBe(valid);
  });

  const endpoints = [
    { name: 'api', tags: [], baseUrl: 'https://api.anthropic.com/v1' },
    { name: 'proxy', tags: [], baseUrl: 'https://eu.api.anthropic.com' },
    { name: 'fake', tags: [], baseUrl: 'https://api.anthropic.com.evil.test/v1' },
    { name: 'box', tags: [], baseUrl: 'http://192.168.1.5:8080' },
  ];
  it.each<[string, 'local' | 'claude', string]>([
    ['box:qwen', 'claude', 'claude'],
    ['box:qwen', 'local', 'local'],
    ['api:sonnet', 'local', 'other'],
    ['proxy:sonnet', 'local', 'other'],
    ['fake:sonnet', 'local', 'other'],
    ['nowhere:x', 'local', 'other'],
  ])('model chip of %s (%s) is %s', (model, kind, chip) => {
    expect(modelChipKind(model, kind, endpoints)).toBe(chip);
  });
});

describe('approval card markup', () => {
  it('titles a deliver_branch card with the default words and its risk', () => {
    const html = render(<ApprovalCard approval={approval({ risk: 'medium' })} />);
    expect(html).toContain('Approval needed: Deliver branch');
    expect(html).toContain('pk-badge--warning">medium risk');
    expect(html).toContain('Enter</kbd> approves when this card is focused');
    expect(html).toContain('tabindex="0"');
    expect(render(<ApprovalCard approval={approval()} compact />)).not.toContain('approves when');
  });

  it('shows a question with its answer box and the approve button disabled while blank', () => {
    const html = render(<ApprovalCard approval={approval({ action: 'answer_question', summary: 'Which port?' })} />);
    expect(html).toContain('aria-label="Your answer"');
    expect(html).toMatch(/<button[^>]*disabled=""[^>]*>Answer<\/button>/);
  });

  it('shows an email summary as the email, and a malformed one as text', () => {
    const email = 'Reply\n\nFrom: a@x\nTo: b@x\nSubject: <b>S</b>\n\nBody <script>';
    const html = render(<ApprovalCard approval={approval({ action: 'send_email', summary: email })} />);
    expect(html).toContain('<dt>Subject</dt><dd><bdi class="safe-name">&lt;b&gt;S&lt;/b&gt;</bdi></dd>');
    expect(html).toContain('aria-label="The email’s text">Body &lt;script&gt;</pre>');
    const plain = render(<ApprovalCard approval={approval({ action: 'send_email', summary: 'Bcc only' })} />);
    expect(plain).toContain('<p class="outside-text approval-card__body">Bcc only</p>');
  });

  it.each<[Partial<Approval>, RegExp]>([
    [{ status: 'approved', decidedBy: 'ann' }, /pk-badge--success">approved<\/span><span>Deliver branch<\/span><span class="muted"> by <bdi class="safe-name">ann<\/bdi>/],
    [{ status: 'rejected', reason: 'not yet' }, /pk-badge--danger">rejected<\/span><span>Deliver branch<span class="outside-text">: not yet<\/span><\/span><\/p>/],
    [{ status: 'rejected', action: 'answer_question' }, /pk-badge--danger">skipped<\/span><span>Question/],
    [{ status: 'approved', action: 'answer_question' }, /pk-badge--success">answered/],
  ])('a decided approval becomes one line (%o)', (extra, pattern) => {
    const html = render(<ApprovalCard approval={approval(extra)} />);
    expect(html).toMatch(/^<p class="approval-decided">/);
    expect(html).toMatch(pattern);
  });

  it('states why a task paused at its budget and starts the raise at its limit', () => {
    const task = makeTask('t1', { state: 'blocked_on_user', stateReason: 'Budget reached:  $5.00 spent' });
    const html = render(<RaiseBudgetForm task={task} budget={budgetStatus(5, 5)} />);
    expect(html).toContain('<strong>Paused at its budget.</strong> <span class="outside-text">$5.00 spent. Add money to let it go on.</span>');
    expect(html).toContain('value="5"');
    expect(html).toContain('max="10000"');
  });
});
