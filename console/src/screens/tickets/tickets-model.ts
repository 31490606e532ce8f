import type {
  Approval,
  Assignee,
  ReplyStatus,
  Ticket,
  TicketMessage,
  TicketPriority,
  TicketStatus,
  TicketStatusFilter,
} from '../../records';
import type { Tone } from '../../look';
import type { Outside } from '../../shared/outside-text';

export interface Label {
  label: string;
  tone: Tone;
}

export const TICKET_STATUSES: readonly TicketStatus[] = ['new', 'open', 'pending', 'solved', 'closed'];
export const TICKET_PRIORITIES: readonly TicketPriority[] = ['low', 'normal', 'high', 'urgent'];

export const ticketStatusLabels: Readonly<Record<TicketStatus, Label>> = {
  new: { label: 'New', tone: 'accent' },
  open: { label: 'Open', tone: 'info' },
  pending: { label: 'Waiting on customer', tone: 'neutral' },
  solved: { label: 'Solved', tone: 'success' },
  closed: { label: 'Closed', tone: 'neutral' },
};

export const ticketPriorityLabels: Readonly<Record<TicketPriority, Label>> = {
  low: { label: 'Low', tone: 'neutral' },
  normal: { label: 'Normal', tone: 'neutral' },
  high: { label: 'High', tone: 'warning' },
  urgent: { label: 'Urgent', tone: 'danger' },
};

export const replyStatusLabels: Readonly<Record<ReplyStatus, Label>> = {
  drafting: { label: 'Drafting…', tone: 'info' },
  pending: { label: 'Waiting for approval', tone: 'warning' },
  sending: { label: 'Sending…', tone: 'info' },
  sent: { label: 'Sent', tone: 'success' },
  rejected: { label: 'Not sent', tone: 'neutral' },
  failed: { label: 'Failed', tone: 'danger' },
  blocked: { label: 'Blocked: contains a secret', tone: 'danger' },
};

export const ticketFilters: readonly { value: TicketStatusFilter; label: string }[] = [
  { value: 'active', label: 'Needs work' },
  { value: 'new', label: 'New' },
  { value: 'open', label: 'Open' },
  { value: 'pending', label: 'Waiting' },
  { value: 'solved', label: 'Solved' },
  { value: 'all', label: 'All' },
];

export interface TicketFilterState {
  status: TicketStatusFilter;
  desk: string;
  assignee: string;
  search: string;
}

/** The list's query: empty choices left out, the search trimmed; no limit, so the Supervisor's default applies. */
export function ticketQuery(filter: TicketFilterState): { status: TicketStatusFilter; desk?: string; assignee?: string; q?: string } {
  const query: { status: TicketStatusFilter; desk?: string; assignee?: string; q?: string } = { status: filter.status };
  if (filter.desk !== '') query.desk = filter.desk;
  if (filter.assignee !== '') query.assignee = filter.assignee;
  const q = filter.search.trim();
  if (q !== '') query.q = q;
  return query;
}

/** The "Assigned to" choices: anyone, me, no one, then every assignee but the owner. */
export function assigneeChoices(assignees: readonly Assignee[]): { value: string; label: Outside }[] {
  return [
    { value: '', label: 'Anyone' },
    { value: 'me', label: 'Me' },
    { value: 'none', label: 'No one' },
    ...assignees.filter((a) => a.id !== 'owner').map((a) => ({ value: a.id, label: a.name })),
  ];
}

export const ticketRef = (ticket: Pick<Ticket, 'number'>) => `#${ticket.number}`;

export function requesterName(ticket: Pick<Ticket, 'erased' | 'requester'>): Outside {
  if (ticket.erased) return 'Erased contact';
  return ticket.requester?.name ?? ticket.requester?.email ?? 'Unknown';
}

export function assigneeName(id: string | null, assignees: readonly Assignee[]): Outside {
  if (id === null) return 'Unassigned';
  return assignees.find((a) => a.id === id)?.name ?? id;
}

export function messageAuthor(message: Pick<TicketMessage, 'kind' | 'author' | 'authorName' | 'from'>, assignees: readonly Assignee[]): Outside {
  if (message.kind === 'inbound') return message.authorName ?? message.from ?? 'Customer';
  if (message.author === 'pelkrow') return 'Pelkrow';
  if (message.authorName !== null) return message.authorName;
  if (message.author !== null) return assigneeName(message.author, assignees);
  return 'You';
}

export function waitingReply(messages: readonly TicketMessage[]): TicketMessage | undefined {
  return messages.find((m) => m.kind === 'outbound' && (m.reply?.status === 'drafting' || m.reply?.status === 'pending'));
}

export function ticketsHeaderLine(tickets: readonly Pick<Ticket, 'status' | 'pendingReply'>[]): string {
  const n = tickets.length;
  const parts = [`${n} ${n === 1 ? 'ticket' : 'tickets'}`];
  const fresh = tickets.filter((t) => t.status === 'new').length;
  const waiting = tickets.filter((t) => t.pendingReply).length;
  if (fresh > 0) parts.push(`${fresh} new`);
  if (waiting > 0) parts.push(`${waiting} ${waiting === 1 ? 'reply' : 'replies'} to approve`);
  return parts.join(' · ');
}

/** Tags typed as text: split at commas, trimmed, lower-cased, empty parts dropped. */
export function parseTags(text: string): string[] {
  return text
    .split(',')
    .map((part) => part.trim().toLowerCase())
    .filter((part) => part !== '');
}

/** The tags to send when the typed text leaves the field, or null when nothing changed. */
export function changedTags(text: string, current: readonly string[]): string[] | null {
  const next = parseTags(text);
  return next.join(',') === current.join(',') ? null : next;
}

/** Rows of the reply's text area: one more than its lines, from 5 to 16. */
export function replyRows(text: string): number {
  return Math.min(16, Math.max(5, text.split('\n').length + 1));
}

export const NO_APPROVAL = 'This reply has no approval to decide';

/**
 * The approval to decide for a waiting reply: the store's record with that id, or a stand-alone
 * one carrying the reply's task. A reply without an approval cannot be decided.
 */
export function replyApproval(
  reply: TicketMessage['reply'],
  approvals: readonly Approval[],
): { id: string; taskId: string | null } {
  const id = reply?.approvalId ?? null;
  if (id === null) throw new Error(NO_APPROVAL);
  const known = approvals.find((a) => a.id === id);
  return known !== undefined ? { id, taskId: known.taskId } : { id, taskId: reply?.taskId ?? null };
}

/** A refusal's reason, or null while it is blank. */
export function refusalReason(text: string): string | null {
  const reason = text.trim();
  return reason === '' ? null : reason;
}

export const exampleDesk = [
  '[[desks]]',
  'name = "support"',
  'mailbox = "support"         # replies go out through this mailbox',
  'repo = "my-app"             # escalated tickets become tasks here',
  'signature = "-- The Acme team"',
  'auto_send = "off"           # "shadow" records what it would send; "on" sends after the shadow period',
  '',
  '[[automations]]',
  'name = "support-intake"',
  'trigger = { type = "email", mailbox = "support", any_sender = true }',
  'actions = [{ type = "ticket", desk = "support" }]',
].join('\n');

export const TICKETS_CLOCK_MS = 30_000;

export function attachmentKb(size: number): number {
  return Math.ceil(size / 1024);
}
