import { z } from 'zod';
import { Email, Timestamp } from './primitives';
import { AutomationName } from './automations';
import { Contact } from './contacts';

// The helpdesk: desks, tickets with their message threads and reply drafts.

/** Desks share the naming rule of automations and mailboxes. */
export const DeskName = AutomationName;
export type DeskName = z.infer<typeof DeskName>;

export const TicketStatus = z.enum(['new', 'open', 'pending', 'solved', 'closed']);
export type TicketStatus = z.infer<typeof TicketStatus>;

export const TicketPriority = z.enum(['low', 'normal', 'high', 'urgent']);
export type TicketPriority = z.infer<typeof TicketPriority>;

/** The owner, or an approver by id. */
export const TicketAssignee = z
  .string()
  .regex(/^(?:owner|approver:[A-Za-z0-9_-]{1,64})$/, '"owner" or "approver:<id>"');
export type TicketAssignee = z.infer<typeof TicketAssignee>;

export const TicketTag = z
  .string()
  .trim()
  .toLowerCase()
  .regex(/^[a-z0-9][a-z0-9_-]{0,39}$/, 'lowercase letters, digits, "-" and "_" (up to 40)');
export type TicketTag = z.infer<typeof TicketTag>;

/** `note` is internal: customers never see notes. */
export const TicketMessageKind = z.enum(['inbound', 'outbound', 'note']);
export type TicketMessageKind = z.infer<typeof TicketMessageKind>;

export const ReplyStatus = z.enum([
  'drafting',
  'pending',
  'sending',
  'sent',
  'rejected',
  'failed',
  'blocked',
]);
export type ReplyStatus = z.infer<typeof ReplyStatus>;

export const AutoSendMode = z.enum(['off', 'shadow', 'on']);
export type AutoSendMode = z.infer<typeof AutoSendMode>;

export const TicketAttachment = z.object({
  id: z.string(),
  name: z.string(),
  mediaType: z.string(),
  size: z.int().min(0),
});
export type TicketAttachment = z.infer<typeof TicketAttachment>;

export const TicketReply = z.object({
  status: ReplyStatus,
  approvalId: z.string().nullable(),
  taskId: z.string().nullable(),
  shadow: z.boolean(),
  auto: z.boolean(),
  suggestedStatus: TicketStatus.nullable(),
  suggestedTags: z.array(z.string()),
  instructions: z.string().nullable(),
  error: z.string().nullable(),
  sentAt: Timestamp.nullable(),
});
export type TicketReply = z.infer<typeof TicketReply>;

export const TicketMessage = z.object({
  id: z.string(),
  ticketId: z.string(),
  kind: TicketMessageKind,
  author: z.string().nullable(),
  authorName: z.string().nullable(),
  from: z.string().nullable(),
  to: z.array(z.string()),
  cc: z.array(z.string()),
  subject: z.string(),
  text: z.string(),
  messageId: z.string().nullable(),
  automatic: z.boolean(),
  attachments: z.array(TicketAttachment),
  reply: TicketReply.nullable(),
  createdAt: Timestamp,
});
export type TicketMessage = z.infer<typeof TicketMessage>;

export const TicketRequester = z.object({
  contactId: z.string(),
  name: z.string().nullable(),
  email: z.string().nullable(),
});
export type TicketRequester = z.infer<typeof TicketRequester>;

export const Ticket = z.object({
  id: z.string(),
  number: z.int().positive(),
  desk: DeskName,
  subject: z.string(),
  status: TicketStatus,
  priority: TicketPriority,
  requester: TicketRequester.nullable(),
  assignee: TicketAssignee.nullable(),
  tags: z.array(z.string()),
  mailbox: z.string().nullable(),
  messageCount: z.int().min(0),
  pendingReply: z.boolean(),
  escalationTaskId: z.string().nullable(),
  lastMessageAt: Timestamp,
  createdAt: Timestamp,
  updatedAt: Timestamp,
  // A tombstone left by a contact's erasure.
  erased: z.boolean(),
});
export type Ticket = z.infer<typeof Ticket>;

export const TicketThread = z.object({
  ticket: Ticket,
  messages: z.array(TicketMessage),
  contact: Contact.nullable(),
});
export type TicketThread = z.infer<typeof TicketThread>;

export const Assignee = z.object({
  id: TicketAssignee,
  name: z.string(),
});
export type Assignee = z.infer<typeof Assignee>;

export const Desk = z.object({
  name: DeskName,
  mailbox: z.string().nullable(),
  address: z.string().nullable(),
  repo: z.string().nullable(),
  autoSend: AutoSendMode,
  shadowMatches: z.int().min(0),
  autoSendLive: z.boolean(),
});
export type Desk = z.infer<typeof Desk>;

/** The list filter: one status, the active ones (the default) or all. */
export const TicketStatusFilter = z.enum([...TicketStatus.options, 'active', 'all']);
export type TicketStatusFilter = z.infer<typeof TicketStatusFilter>;

export const TicketQuery = z.object({
  status: TicketStatusFilter.default('active'),
  desk: DeskName.optional(),
  assignee: z.string().max(80).optional(),
  q: z.string().trim().max(200).optional(),
  limit: z.coerce.number().int().min(1).max(500).default(200),
});
export type TicketQuery = z.infer<typeof TicketQuery>;

export const TicketList = z.object({
  tickets: z.array(Ticket),
  desks: z.array(Desk),
  assignees: z.array(Assignee),
});
export type TicketList = z.infer<typeof TicketList>;

export const MAX_TICKET_TAGS = 20;

export const TicketRequest = z.object({
  desk: DeskName,
  subject: z.string().trim().min(1).max(300),
  email: Email,
  name: z.string().trim().max(200).optional(),
  text: z.string().trim().min(1).max(50000),
  priority: TicketPriority.default('normal'),
  tags: z.array(TicketTag).max(MAX_TICKET_TAGS).default(() => []),
});
export type TicketRequest = z.infer<typeof TicketRequest>;

/** Changes only what it names; nothing is sent to the customer. A null assignee unassigns. */
export const TicketUpdate = z
  .object({
    status: TicketStatus.optional(),
    priority: TicketPriority.optional(),
    assignee: TicketAssignee.nullable().optional(),
    tags: z.array(TicketTag).max(MAX_TICKET_TAGS).optional(),
  })
  .refine(
    (u) =>
      u.status !== undefined ||
      u.priority !== undefined ||
      u.assignee !== undefined ||
      u.tags !== undefined,
    { message: 'nothing to change' },
  );
export type TicketUpdate = z.infer<typeof TicketUpdate>;

export const TicketNoteRequest = z.object({
  text: z.string().trim().min(1).max(20000),
});
export type TicketNoteRequest = z.infer<typeof TicketNoteRequest>;

/** A reply drafted by a local model from `instructions`, or the user's own `text`. */
export const TicketDraftRequest = z.object({
  instructions: z.string().trim().max(4000).optional(),
  text: z.string().trim().min(1).max(50000).optional(),
});
export type TicketDraftRequest = z.infer<typeof TicketDraftRequest>;

export const TicketReplyEdit = z.object({
  text: z.string().trim().min(1).max(50000),
});
export type TicketReplyEdit = z.infer<typeof TicketReplyEdit>;

export const TicketEscalationRequest = z.object({
  repo: z.string().min(1).optional(),
  prompt: z.string().trim().max(10000).optional(),
});
export type TicketEscalationRequest = z.infer<typeof TicketEscalationRequest>;

export const TicketEscalation = z.object({
  ticket: Ticket,
  taskId: z.string(),
});
export type TicketEscalation = z.infer<typeof TicketEscalation>;

/** The ticket and the exact reply a helpdesk_reply approval would send. */
export const TicketReplyPreview = z.object({
  ticket: Ticket,
  message: TicketMessage,
});
export type TicketReplyPreview = z.infer<typeof TicketReplyPreview>;

export const TicketIdParam = z.object({
  id: z.string().min(1).max(64),
});
export type TicketIdParam = z.infer<typeof TicketIdParam>;

export const CONTACT_EXPORT_FORMAT = 'pelkrow.contact-export.v1';

export const ExportedAttachment = TicketAttachment.extend({
  // The attachment's bytes.
  base64: z.string(),
});
export type ExportedAttachment = z.infer<typeof ExportedAttachment>;

export const ExportedTicketMessage = TicketMessage.extend({
  attachments: z.array(ExportedAttachment),
});
export type ExportedTicketMessage = z.infer<typeof ExportedTicketMessage>;

/** Everything kept about one contact. */
export const ContactExport = z.object({
  format: z.literal(CONTACT_EXPORT_FORMAT),
  exportedAt: Timestamp,
  contact: Contact,
  tickets: z.array(
    z.object({
      ticket: Ticket,
      messages: z.array(ExportedTicketMessage),
    }),
  ),
});
export type ContactExport = z.infer<typeof ContactExport>;

/** Messages, attachments and drafts are erased; the tickets stay as tombstones. */
export const ContactErasure = z.object({
  contact: Contact,
  tickets: z.int().min(0),
  messages: z.int().min(0),
  attachments: z.int().min(0),
});
export type ContactErasure = z.infer<typeof ContactErasure>;
