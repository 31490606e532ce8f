import { describe, expect, test } from 'vitest';
import type { Approval, TicketMessage } from '../../records';
import {
  NO_APPROVAL,
  assigneeChoices,
  assigneeName,
  changedTags,
  messageAuthor,
  refusalReason,
  replyApproval,
  replyRows,
  requesterName,
  ticketQuery,
  ticketsHeaderLine,
  waitingReply,
} from './tickets-model';

const people = [
  { id: 'owner', name: 'You' },
  { id: 'approver:robin', name: 'Robin' },
];

describe('ticket filters', () => {
  test.each([
    [{ status: 'active', desk: '', assignee: '', search: '' }, { status: 'active' }],
    [{ status: 'all', desk: 'support', assignee: 'me', search: '  #12 ' }, { status: 'all', desk: 'support', assignee: 'me', q: '#12' }],
    [{ status: 'new', desk: '', assignee: 'none', search: '   ' }, { status: 'new', assignee: 'none' }],
  ] as const)('query %#', (filter, query) => {
    expect(ticketQuery(filter)).toEqual(query);
  });

  test('assignee choices leave the owner out', () => {
    expect(assigneeChoices(people).map((c) => c.value)).toEqual(['', 'me', 'none', 'approver:robin']);
  });
});

describe('ticket texts', () => {
  test.each([
    [{ erased: true, requester: { contactId: 'c', name: 'Ann', email: 'a@x' } }, 'Erased contact'],
    [{ erased: false, requester: { contactId: 'c', name: null, email: 'a@x' } }, 'a@x'],
    [{ erased: false, requester: null }, 'Unknown'],
  ])('requester %#', (ticket, name) => expect(requesterName(ticket)).toBe(name));

  test('assignee and author names', () => {
    expect(assigneeName(null, people)).toBe('Unassigned');
    expect(assigneeName('approver:gone', people)).toBe('approver:gone');
    const m = (fields: Partial<TicketMessage>) => ({ kind: 'outbound', author: null, authorName: null, from: null, ...fields }) as TicketMessage;
    expect(messageAuthor(m({ kind: 'inbound' }), people)).toBe('Customer');
    expect(messageAuthor(m({ kind: 'inbound', from: 'c@x' }), people)).toBe('c@x');
    expect(messageAuthor(m({ author: 'pelkrow', authorName: 'Bot' }), people)).toBe('Pelkrow');
    expect(messageAuthor(m({ author: 'approver:robin' }), people)).toBe('Robin');
    expect(messageAuthor(m({}), people)).toBe('You');
  });

  test('header line', () => {
    expect(ticketsHeaderLine([{ status: 'new', pendingReply: true }, { status: 'open', pendingReply: false }])).toBe(
      '2 tickets · 1 new · 1 reply to approve',
    );
    expect(ticketsHeaderLine([{ status: 'open', pendingReply: false }])).toBe('1 ticket');
  });

  test.each([
    [' Billing , ,SHIPPING ,', ['a'], ['billing', 'shipping']],
    ['A, B', ['a', 'b'], null],
    ['', ['a'], []],
    ['', [], null],
  ])('tags %j against %j', (text, current, sent) => expect(changedTags(text, current)).toEqual(sent));

  test('reply rows run from 5 to 16', () => {
    expect([replyRows('one'), replyRows('1\n2\n3\n4\n5\n6'), replyRows('x\n'.repeat(40))]).toEqual([5, 7, 16]);
  });
});

describe('deciding a waiting reply', () => {
  const reply = (fields: Partial<NonNullable<TicketMessage['reply']>>) =>
    ({ status: 'pending', approvalId: 'a1', taskId: null, ...fields }) as NonNullable<TicketMessage['reply']>;
  const approval = { id: 'a1', taskId: 't9' } as Approval;

  test('uses the store’s approval, else a stand-alone one with the reply’s task or none', () => {
    expect(replyApproval(reply({}), [approval])).toEqual({ id: 'a1', taskId: 't9' });
    expect(replyApproval(reply({ taskId: 't2' }), [])).toEqual({ id: 'a1', taskId: 't2' });
    expect(replyApproval(reply({}), [])).toEqual({ id: 'a1', taskId: null });
  });

  test('a reply without an approval cannot be decided', () => {
    expect(() => replyApproval(reply({ approvalId: null }), [approval])).toThrow(NO_APPROVAL);
    expect(() => replyApproval(null, [])).toThrow(NO_APPROVAL);
  });

  test('a refusal needs a reason that is not blank', () => {
    expect(refusalReason('  \n ')).toBeNull();
    expect(refusalReason('  wrong customer ')).toBe('wrong customer');
  });

  test('the waiting reply is the first outbound one drafting or pending', () => {
    const msg = (id: string, kind: TicketMessage['kind'], status: string | null) =>
      ({ id, kind, reply: status === null ? null : { status } }) as TicketMessage;
    const list = [msg('1', 'inbound', null), msg('2', 'outbound', 'sent'), msg('3', 'outbound', 'pending'), msg('4', 'outbound', 'drafting')];
    expect(waitingReply(list)?.id).toBe('3');
    expect(waitingReply(list.slice(0, 2))).toBeUndefined();
  });
});
