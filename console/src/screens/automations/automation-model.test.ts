import { describe, expect, test } from 'vitest';
import type { Automation, AutomationRun, AutomationTestResult, Mailbox, MailboxOAuth } from '../../records';
import { automationStatus } from '../../shared';
import {
  automationSummaryLine,
  automationWhen,
  automationsHeaderLine,
  conditionText,
  dryRunVerdict,
  limitsLine,
  mailboxAuthStatus,
  mailboxStatus,
  pastedMailProblem,
  runBadge,
  runLinks,
  sizeKb,
  subjectText,
  senderText,
  visibleRuns,
} from './automation-model';

const trigger = (fields: Partial<Automation['trigger']> = {}): Automation['trigger'] => ({
  type: 'email',
  mailbox: 'work',
  folders: [],
  senders: [],
  anySender: false,
  requireDmarc: false,
  ...fields,
});

describe('automation sentences', () => {
  test.each([
    [trigger({ senders: ['a@x.com', '@acme.com', 'c@y.com'] }), [{ type: 'task', send: null }], 'Email from a@x.com, anyone at acme.com +1 more → Task'],
    [trigger({ anySender: true, senders: ['a@x.com'] }), [{ type: 'reply', send: 'ask' }, { type: 'forward', send: 'auto' }], 'Email from anyone → Reply (asks you) + Forward (to the thread)'],
    [trigger(), [{ type: 'notify', send: null }], 'Email from anyone → Notify'],
  ] as const)('summary line %#', (t, actions, line) => {
    expect(automationSummaryLine({ trigger: t, actions: actions.map((a) => ({ ...a, summary: '' })) })).toBe(line);
  });

  test.each([
    [trigger({ folders: ['INBOX', 'Billing', 'Later'], senders: ['@acme.com', 'b@x.com'], requireDmarc: true }),
      'When an email arrives in INBOX, Billing or Later of mailbox “work” from anyone at acme.com or b@x.com, and the sender’s domain passes DMARC.'],
    [trigger({ anySender: true }), 'When an email arrives in mailbox “work” from anyone (DMARC is not required).'],
  ])('when sentence %#', (t, sentence) => {
    expect(automationWhen({ trigger: t })).toBe(sentence);
  });

  test.each([
    ['from @acme.com (or @x.org)', 'From anyone at acme.com (or anyone at x.org)'],
    ['@acme.com only', 'Anyone at acme.com only'],
    ['mail a@b.com', 'Mail a@b.com'],
  ])('condition %s', (condition, text) => {
    expect(conditionText(condition)).toBe(text);
  });

  test.each([
    [1536, '1.5 MB'],
    [2048, '2 MB'],
    [1000, '1000 KB'],
    [1023, '1023 KB'],
    [1024, '1 MB'],
  ])('%d KB reads %s', (kb, text) => expect(sizeKb(kb)).toBe(text));

  test('limits line', () => {
    expect(limitsLine({ perHour: 10, perSenderPerHour: 3, tasksPerDay: 1, maxEmailKb: 2048, maxAttachmentKb: 512 })).toBe(
      'At most 10 runs an hour and 3 per sender; 1 task a day; emails up to 2 MB, attachments up to 512 KB. Hitting a limit pauses it and tells you.',
    );
    expect(limitsLine({ perHour: 1, perSenderPerHour: 1, tasksPerDay: 0, maxEmailKb: 1, maxAttachmentKb: 1 })).toContain('; no tasks;');
  });

  test('sender and subject', () => {
    expect(senderText({ from: 'a@x.com', fromName: 'Ann' })).toBe('Ann <a@x.com>');
    expect(senderText({ from: null, fromName: 'Ann' })).toBe('unknown sender');
    expect(subjectText({ subject: '  Hi  ' })).toBe('“Hi”');
    expect(subjectText({ subject: '   ' })).toBe('(no subject)');
  });

  test('header line counts by kind; a limit pause counts apart', () => {
    const statuses = [
      automationStatus({ paused: false, pausedBy: null, pauseReason: null }),
      automationStatus({ paused: true, pausedBy: 'policy', pauseReason: 'too many' }),
      automationStatus({ paused: true, pausedBy: 'config', pauseReason: null }),
    ];
    expect(automationsHeaderLine(statuses)).toBe('3 automations · 1 paused by a limit · 1 off');
    expect(automationsHeaderLine([statuses[0]!])).toBe('1 automation');
  });
});

const action = (fields: Partial<AutomationRun['actions'][number]>): AutomationRun['actions'][number] => ({
  index: 0,
  type: 'task',
  status: 'done',
  detail: null,
  taskId: null,
  approvalId: null,
  ...fields,
});

describe('runs', () => {
  test('a done run with a sent reply reads "Sent"; otherwise its status', () => {
    expect(runBadge({ status: 'done', actions: [action({ type: 'reply' })] })).toEqual({ label: 'Sent', tone: 'success' });
    expect(runBadge({ status: 'done', actions: [action({ type: 'reply', status: 'skipped' })] }).label).toBe('Done');
    expect(runBadge({ status: 'waiting', actions: [] }).label).toBe('Waiting for approval');
  });

  test('links: each task once, playbooks named, the run task last as a review when an approval waits', () => {
    const run = {
      taskId: 't-run',
      actions: [
        action({ type: 'playbook', taskId: 't-pb' }),
        action({ type: 'task', taskId: 't-pb' }),
        action({ type: 'reply', status: 'waiting', approvalId: 'a1' }),
      ],
    };
    expect(runLinks(run)).toEqual([
      { label: 'Open the playbook’s task', taskId: 't-pb' },
      { label: 'Review the email to send', taskId: 't-run' },
    ]);
    expect(runLinks({ taskId: 't-pb', actions: [action({ taskId: 't-pb' })] })).toEqual([
      { label: 'Open the task it created', taskId: 't-pb' },
    ]);
  });

  test('not-matched runs are hidden unless asked for', () => {
    const runs = [{ status: 'not_matched' }, { status: 'done' }] as const;
    expect(visibleRuns(runs, false)).toEqual([{ status: 'done' }]);
    expect(visibleRuns(runs, true)).toHaveLength(2);
  });
});

const result = (fields: Partial<AutomationTestResult>): AutomationTestResult =>
  ({ gate: { allowed: true, detail: 'listed' }, conditions: [], matched: true, limit: null, actions: [], ...fields }) as AutomationTestResult;

describe('dry-run verdicts', () => {
  test.each([
    ['a refused sender, even when conditions match', result({ gate: { allowed: false, detail: 'not listed' } }), 'Would not run', 'Sender not allowed: not listed'],
    ['a failed condition', result({ matched: false, conditions: [{ condition: 'subject has x', passed: false, detail: 'no x' }] }), 'Would not run', 'Condition not met: subject has x (no x)'],
    ['no match, no failed condition', result({ matched: false }), 'Would not run', null],
    ['a limit', result({ limit: '10 runs this hour' }), 'Would hit a limit', '10 runs this hour'],
    ['skipped actions', result({ actions: [{ type: 'task', summary: '', preview: '', skip: 'no repo' }, { type: 'notify', summary: '', preview: '', skip: null }] }), 'Would run', '1 of 2 actions would be skipped'],
  ])('%s', (_, r, label, reason) => {
    expect(dryRunVerdict(r)).toMatchObject({ label, reason });
  });
});

describe('mailboxes', () => {
  const folder = (fields: Partial<Mailbox['folders'][number]> = {}) => ({ folder: 'INBOX', connected: true, idle: true, lastCheckAt: null, error: null, ...fields });
  const mailbox = (fields: Partial<Mailbox>): Mailbox =>
    ({ name: 'work', address: 'me@x.com', imapHost: 'imap.x.com', smtpHost: '', connected: true, folders: [folder()], automations: [], auth: 'password', oauth: null, ...fields }) as Mailbox;
  test.each([
    ['unknown', undefined, 'Mailbox unknown', null],
    ['not connected', mailbox({ connected: false }), 'Not connected', 'Cannot reach imap.x.com; Pelkrow keeps retrying.'],
    ['a folder error', mailbox({ folders: [folder(), folder({ error: 'login failed' })] }), 'Not connected', 'login failed'],
    ['polling', mailbox({ folders: [folder({ idle: false })] }), 'Connected · polling', 'New mail is checked every so often.'],
    ['idle', mailbox({}), 'Connected', 'New mail arrives at once (IMAP IDLE).'],
  ])('%s', (_, m, label, detail) => {
    expect(mailboxStatus(m)).toMatchObject({ label, detail });
  });

  const oauth = (fields: Partial<MailboxOAuth>): MailboxOAuth =>
    ({ provider: 'google', clientId: 'c', signedIn: true, account: 'me@x.com', scopes: [], accessTokenExpiresAt: null, refreshable: true, signedInAt: null, lastRefreshAt: null, lastError: null, ...fields }) as MailboxOAuth;
  test.each([
    [oauth({ signedIn: false }), 'Not signed in', 'Sign in with Google so Pelkrow can read and send its mail.', true],
    [oauth({ refreshable: false, account: null, provider: 'microsoft' }), 'Sign in again', 'Signed in with Microsoft, but the sign-in no longer works.', true],
    [oauth({ lastError: 'revoked' }), 'Sign in again', 'revoked', true],
    [oauth({}), 'Signed in as me@x.com', 'Pelkrow renews access by itself; nothing to do.', false],
  ])('sign-in status %#', (o, label, detail, canSignIn) => {
    expect(mailboxAuthStatus(o)).toMatchObject({ label, detail, canSignIn });
  });
});

describe('pasted mail size', () => {
  test('counts UTF-8 bytes, and the JSON body against the route limit', () => {
    expect(pastedMailProblem('a'.repeat(10_485_760), 11_000_000)).toBeNull();
    expect(pastedMailProblem('a'.repeat(10_485_761), 11_000_000)).toBe('That email is larger than 10 MB.');
    // 4 million characters but 12 million bytes.
    expect(pastedMailProblem('€'.repeat(4_000_000), 20_000_000)).toBe('That email is larger than 10 MB.');
    // Small as text, but escapes make its request body larger than the route takes.
    expect(pastedMailProblem('\u0001'.repeat(2_000_000), 10_551_296)).toBe('That email is larger than 10 MB.');
  });
});
