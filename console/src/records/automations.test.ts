import { describe, expect, it } from 'vitest';
import { Automation, AutomationName, AutomationTestRequest } from './automations';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

const NAME_MESSAGE = 'letters, digits, ".", "_" and "-" (up to 64)';

describe('AutomationName', () => {
  it.each([
    ['triage', true],
    ['A1.b_c-d', true],
    ['a'.repeat(64), true],
    ['a'.repeat(65), false],
    ['-leading', false],
    ['_leading', false],
    ['has space', false],
    ['', false],
  ])('%s -> %s', (name, ok) => {
    const result = AutomationName.safeParse(name);
    expect(result.success).toBe(ok);
    if (!ok) expect(issues(result)).toEqual([`: ${NAME_MESSAGE}`]);
  });
});

describe('AutomationTestRequest', () => {
  it.each([
    [{ raw: 'x'.repeat(10_485_760) }, true],
    [{ raw: 'x'.repeat(10_485_761) }, false],
    [{ raw: '' }, false],
    [{ recent: 1 }, true],
    [{ recent: 20 }, true],
    [{ recent: 21 }, false],
    [{ recent: 0 }, false],
    [{ recent: 2.5 }, false],
    // Each variant is closed, so a body with both matches neither.
    [{ raw: 'From: a@b.co', recent: 3 }, false],
    [{}, false],
  ])('%#', (body, ok) => {
    expect(AutomationTestRequest.safeParse(body).success).toBe(ok);
  });
});

const run = {
  id: 'r1',
  automation: 'triage',
  trigger: 'email',
  status: 'done',
  reason: null,
  email: {
    mailbox: 'work',
    folder: 'INBOX',
    uid: 7,
    messageId: null,
    from: 'a@b.co',
    fromName: null,
    to: [],
    cc: [],
    subject: 'Hi',
    date: null,
    size: 10,
    attachments: [],
    auth: { spf: 'pass', dkim: null, dmarc: 'fail', dmarcDomain: null, trusted: false },
    list: false,
    autoReply: false,
  },
  gate: { allowed: true, detail: 'listed' },
  conditions: [],
  actions: [{ index: 0, type: 'task', status: 'done', detail: null, taskId: 't1', approvalId: null }],
  taskId: 't1',
  tasksCreated: 1,
  createdAt: '2024-05-01T12:00:00Z',
  updatedAt: '2024-05-01T12:00:00Z',
};

const automation = {
  name: 'triage',
  description: null,
  trigger: { type: 'email', mailbox: 'work', folders: ['INBOX'], senders: [], anySender: true, requireDmarc: false },
  conditions: [],
  actions: [{ type: 'reply', summary: 'Answer' }],
  limits: { perHour: 0, perSenderPerHour: 0, tasksPerDay: 0, maxEmailKb: 1, maxAttachmentKb: 1 },
  paused: false,
  pauseReason: null,
  pausedAt: null,
  lastRunAt: null,
  recentRuns: [run],
};

describe('Automation', () => {
  it('fills pausedBy and each action send with null', () => {
    const parsed = Automation.parse(automation);
    expect(parsed.pausedBy).toBeNull();
    expect(parsed.actions[0]!.send).toBeNull();
  });

  it.each([
    ['trigger other than email', { ...automation, trigger: { ...automation.trigger, type: 'webhook' } }],
    ['zero maxEmailKb', { ...automation, limits: { ...automation.limits, maxEmailKb: 0 } }],
    ['unknown auth result', { ...automation, recentRuns: [{ ...run, email: { ...run.email, auth: { ...run.email.auth, spf: 'maybe' } } }] }],
    ['run without a seconds timestamp', { ...automation, recentRuns: [{ ...run, createdAt: '2024-05-01T12:00Z' }] }],
  ])('refuses a %s', (_, value) => {
    expect(Automation.safeParse(value).success).toBe(false);
  });
});
