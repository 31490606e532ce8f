import { describe, expect, it } from 'vitest';
import { ContactQuery } from './contacts';
import {
  ContactExport,
  Ticket,
  TicketAssignee,
  TicketQuery,
  TicketRequest,
  TicketTag,
  TicketUpdate,
} from './tickets';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

const AT = '2024-05-01T12:00:00Z';
const TAG_MESSAGE = 'lowercase letters, digits, "-" and "_" (up to 40)';
const ASSIGNEE_MESSAGE = '"owner" or "approver:<id>"';

describe('TicketTag', () => {
  it.each([
    ['  Urgent-Fix ', 'urgent-fix'],
    ['a'.repeat(40), 'a'.repeat(40)],
    ['BILLING_2', 'billing_2'],
  ])('%s becomes %s', (input, output) => {
    expect(TicketTag.parse(input)).toBe(output);
  });

  it.each(['a'.repeat(41), '-lead', 'has space', '   ', 'ünï'])('refuses %s', (input) => {
    expect(issues(TicketTag.safeParse(input))).toEqual([`: ${TAG_MESSAGE}`]);
  });
});

describe('TicketAssignee', () => {
  it.each([
    ['owner', true],
    ['approver:g_1', true],
    [`approver:${'a'.repeat(64)}`, true],
    [`approver:${'a'.repeat(65)}`, false],
    ['approver:', false],
    ['Owner', false],
    ['owner ', false],
    ['approver:a b', false],
  ])('%s -> %s', (input, ok) => {
    const result = TicketAssignee.safeParse(input);
    expect(result.success).toBe(ok);
    if (!ok) expect(issues(result)).toEqual([`: ${ASSIGNEE_MESSAGE}`]);
  });
});

describe('TicketUpdate', () => {
  it('refuses an update that changes nothing, unnamed members included', () => {
    expect(issues(TicketUpdate.safeParse({}))).toEqual([': nothing to change']);
    expect(issues(TicketUpdate.safeParse({ subject: 'New' }))).toEqual([': nothing to change']);
  });

  it('takes a null assignee as a change and fills in nothing it was not given', () => {
    expect(TicketUpdate.parse({ assignee: null })).toEqual({ assignee: null });
    expect(TicketUpdate.parse({ tags: [' VIP '] })).toEqual({ tags: ['vip'] });
  });

  it('bounds the tags at 20', () => {
    const tags = (n: number) => Array.from({ length: n }, (_, i) => `t${i}`);
    expect(TicketUpdate.safeParse({ tags: tags(20) }).success).toBe(true);
    expect(TicketUpdate.safeParse({ tags: tags(21) }).success).toBe(false);
  });
});

describe('list queries', () => {
  it('fill status and limit for tickets, limit for contacts', () => {
    expect(TicketQuery.parse({})).toEqual({ status: 'active', limit: 200 });
    expect(ContactQuery.parse({})).toEqual({ limit: 200 });
  });

  it.each([
    [{ limit: '500' }, true],
    [{ limit: '501' }, false],
    [{ limit: '0' }, false],
    [{ limit: 'many' }, false],
    [{ status: 'all' }, true],
    [{ status: 'solved' }, true],
    [{ status: 'archived' }, false],
    [{ assignee: 'x'.repeat(81) }, false],
    [{ q: `  ${'x'.repeat(200)}  ` }, true],
    [{ q: 'x'.repeat(201) }, false],
  ])('ticket query %j -> %s', (query, ok) => {
    expect(TicketQuery.safeParse(query).success).toBe(ok);
  });

  it('coerces the limit from text', () => {
    expect(TicketQuery.parse({ limit: '25' }).limit).toBe(25);
  });
});

describe('TicketRequest', () => {
  const request = { desk: 'support', subject: '  Broken  ', email: 'c@example.com', text: ' Help ' };

  it('trims and fills priority and tags', () => {
    expect(TicketRequest.parse(request)).toEqual({
      ...request,
      subject: 'Broken',
      text: 'Help',
      priority: 'normal',
      tags: [],
    });
  });

  it.each([
    ['a blank subject', { subject: '   ' }],
    ['a subject over 300', { subject: 'x'.repeat(301) }],
    ['a bad desk', { desk: 'support desk' }],
    ['a bad address', { email: 'c@example' }],
    ['an unknown priority', { priority: 'p1' }],
  ])('refuses %s', (_, change) => {
    expect(TicketRequest.safeParse({ ...request, ...change }).success).toBe(false);
  });
});

const ticket = {
  id: 'k1',
  number: 1,
  desk: 'support',
  subject: 'Broken',
  status: 'open',
  priority: 'normal',
  requester: { contactId: 'c1', name: null, email: 'c@example.com' },
  assignee: null,
  tags: [],
  mailbox: null,
  messageCount: 1,
  pendingReply: false,
  escalationTaskId: null,
  lastMessageAt: AT,
  createdAt: AT,
  updatedAt: AT,
  erased: false,
};

const message = {
  id: 'm1',
  ticketId: 'k1',
  kind: 'inbound',
  author: null,
  authorName: null,
  from: 'c@example.com',
  to: [],
  cc: [],
  subject: 'Broken',
  text: 'Help',
  messageId: null,
  automatic: false,
  attachments: [{ id: 'a1', name: 'log.txt', mediaType: 'text/plain', size: 3, base64: 'YWJj' }],
  reply: null,
  createdAt: AT,
};

const exported = {
  format: 'pelkrow.contact-export.v1',
  exportedAt: AT,
  contact: { id: 'c1', name: null, emails: [], ticketCount: 1, createdAt: AT, updatedAt: AT, erasedAt: null },
  tickets: [{ ticket, messages: [message] }],
};

describe('ContactExport', () => {
  it('keeps the attachment bytes of exported messages', () => {
    expect(ContactExport.parse(exported).tickets[0]!.messages[0]!.attachments[0]!.base64).toBe('YWJj');
  });

  it.each([
    ['another format', { ...exported, format: 'pelkrow.contact-export.v2' }],
    ['an attachment without its bytes', { ...exported, tickets: [{ ticket, messages: [{ ...message, attachments: [{ id: 'a1', name: 'x', mediaType: 'x', size: 0 }] }] }] }],
  ])('refuses %s', (_, value) => {
    expect(ContactExport.safeParse(value).success).toBe(false);
  });
});

describe('Ticket', () => {
  it.each([
    [{ number: 0 }, false],
    [{ assignee: 'approver:g_1' }, true],
    [{ assignee: 'someone' }, false],
    [{ desk: 'bad desk' }, false],
  ])('%j -> %s', (change, ok) => {
    expect(Ticket.safeParse({ ...ticket, ...change }).success).toBe(ok);
  });
});
