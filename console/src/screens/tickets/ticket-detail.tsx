import { useEffect } from 'react';
import type { Assignee, TicketMessage, TicketPriority, TicketStatus, TicketThread } from '../../records';
import { Badge, Button, Select, Spinner } from '../../look';
import { formatClock } from '../../frame/format';
import { useDraft, useKeyedAction, usePelkrowStore, useStoreData, useStoreSelector, workKey, type PelkrowStore } from '../../store';
import { ErrorLine, MetaRow } from '../../shared';
import { ReplyApproval } from './reply-approval';
import { TicketComposer } from './ticket-composer';
import {
  TICKET_PRIORITIES,
  TICKET_STATUSES,
  attachmentKb,
  changedTags,
  messageAuthor,
  replyStatusLabels,
  requesterName,
  ticketPriorityLabels,
  ticketRef,
  ticketStatusLabels,
  waitingReply,
} from './tickets-model';
import { OutsideText } from '../../shared/outside-text';
import { SafeName } from '../../shared/safe-name';
import { outsideName } from '../../shared';

function TicketMessageItem({ message, assignees }: { message: TicketMessage; assignees: readonly Assignee[] }) {
  const reply = message.reply;
  const kind = message.kind === 'note' ? 'Internal note' : message.kind === 'outbound' ? 'Reply' : 'From the customer';
  return (
    <li className={`ticket-message ticket-message--${message.kind}`}>
      <div className="ticket-message__head">
        <strong><SafeName text={messageAuthor(message, assignees)} /></strong> · {kind}
        {message.automatic ? ' · automatic mail' : ''}
        {reply !== null ? (
          <>
            {' '}
            <Badge tone={replyStatusLabels[reply.status].tone}>{replyStatusLabels[reply.status].label}</Badge>
            {reply.auto ? ' · by the auto-send rule' : ''}
          </>
        ) : null}{' '}
        <span className="muted">{formatClock(message.createdAt)}</span>
      </div>
      {message.kind === 'outbound' && message.to.length > 0 ? (
        <p className="muted">
          To <SafeName text={message.to.join(', ')} />
        </p>
      ) : null}
      <OutsideText as="div" className="ticket-message__body" text={message.text === '' ? '(empty)' : message.text} />
      {reply?.error ? <OutsideText className="tone-danger" text={reply.error} /> : null}
      {message.attachments.length > 0 ? (
        <ul aria-label="Attachments">
          {message.attachments.map((a) => (
            <li key={a.id}>
              📎 <SafeName text={a.name} /> ({attachmentKb(a.size)} KB)
            </li>
          ))}
        </ul>
      ) : null}
    </li>
  );
}

type TicketUpdate = Parameters<PelkrowStore['updateTicket']>[1];
type FieldName = 'status' | 'priority' | 'assignee' | 'tags';

/**
 * One field's save: the value being saved is shown, and the field is locked, until the save
 * ends and the ticket as read again holds it; its failure stays under the field's key.
 */
function useFieldSave<V>(ticketId: string, field: FieldName, loaded: V, thread: TicketThread) {
  const store = usePelkrowStore();
  const key = workKey('ticket', ticketId, field);
  const action = useKeyedAction(key, `Change the ${field}`);
  const [saving, setSaving, clearSaving] = useDraft<{ value: V; since: TicketThread } | null>(workKey(key, 'saving'), null);
  // Once the save is over, the value shown is the ticket's as read again (or as it is, once it failed).
  useEffect(() => {
    if (action.busy || saving === null) return;
    if (Object.is(saving.value, loaded) || action.error !== null || saving.since !== thread) clearSaving(saving);
  }, [action.busy, action.error, saving, loaded, thread, clearSaving]);
  const save = (value: V, body: TicketUpdate) => {
    if (action.busy) return;
    const shown = { value, since: thread };
    setSaving(shown);
    action.run(() => store.updateTicket(ticketId, body), undefined, { failed: () => clearSaving(shown) });
  };
  return { value: saving?.value ?? loaded, busy: action.busy || saving !== null, error: action.error, save };
}

function TicketFields({ thread, assignees, openTask }: { thread: TicketThread; assignees: readonly Assignee[]; openTask: (id: string) => void }) {
  const store = usePelkrowStore();
  const { ticket } = thread;
  const tagsText = ticket.tags.join(', ');
  const status = useFieldSave<TicketStatus>(ticket.id, 'status', ticket.status, thread);
  const priority = useFieldSave<TicketPriority>(ticket.id, 'priority', ticket.priority, thread);
  const assignee = useFieldSave<string | null>(ticket.id, 'assignee', ticket.assignee, thread);
  const tagSave = useFieldSave<string>(ticket.id, 'tags', tagsText, thread);
  // Tags typed and not yet sent: a draft of this ticket's, kept until a save of them went through.
  const [tags, setTags, clearTags] = useDraft(workKey('ticket', ticket.id, 'tags', 'draft'), tagsText);
  const escalation = useKeyedAction(workKey('ticket', ticket.id, 'escalate'), 'Make a coding task');
  const escalate = () => escalation.run(() => store.escalateTicket(ticket.id, {}), (answer) => openTask(answer.taskId));
  const saveTags = () => {
    const next = changedTags(tags, ticket.tags);
    if (next === null) {
      clearTags();
      return;
    }
    const sent = tags;
    tagSave.save(next.join(', '), { tags: next });
    clearTags(sent);
  };
  const error = status.error ?? priority.error ?? assignee.error ?? tagSave.error ?? escalation.error;
  return (
    <div className="ticket__head">
      <div className="field-grid ticket__fields">
        <label className="field-grid__field">
          Status
          <Select
            disabled={ticket.erased || status.busy}
            aria-busy={status.busy || undefined}
            value={status.value}
            onChange={(e) => {
              const value = e.target.value as TicketStatus;
              status.save(value, { status: value });
            }}
          >
            {TICKET_STATUSES.map((s) => (
              <option key={s} value={s}>
                {ticketStatusLabels[s].label}
              </option>
            ))}
          </Select>
        </label>
        <label className="field-grid__field">
          Priority
          <Select
            disabled={ticket.erased || priority.busy}
            aria-busy={priority.busy || undefined}
            value={priority.value}
            onChange={(e) => {
              const value = e.target.value as TicketPriority;
              priority.save(value, { priority: value });
            }}
          >
            {TICKET_PRIORITIES.map((p) => (
              <option key={p} value={p}>
                {ticketPriorityLabels[p].label}
              </option>
            ))}
          </Select>
        </label>
        <label className="field-grid__field">
          Assignee
          <Select
            disabled={ticket.erased || assignee.busy}
            aria-busy={assignee.busy || undefined}
            value={assignee.value ?? ''}
            onChange={(e) => {
              const value = e.target.value === '' ? null : e.target.value;
              assignee.save(value, { assignee: value });
            }}
          >
            <option value="">Unassigned</option>
            {assignees.map((a) => (
              <option key={a.id} value={a.id}>
                {outsideName(a.name)}
              </option>
            ))}
          </Select>
        </label>
        <label className="field-grid__field">
          Tags
          <input
            className="ticket__tags"
            type="text"
            placeholder="billing, shipping"
            disabled={ticket.erased || tagSave.busy}
            value={tagSave.busy ? tagSave.value : tags}
            onChange={(e) => setTags(e.target.value)}
            onBlur={saveTags}
          />
        </label>
      </div>
      <div className="ticket__actions">
        {ticket.escalationTaskId !== null ? (
          <Button size="sm" onClick={() => openTask(ticket.escalationTaskId!)}>
            Open the fix task
          </Button>
        ) : !ticket.erased ? (
          <Button size="sm" disabled={escalation.busy} onClick={escalate}>
            Make a coding task
          </Button>
        ) : null}
        <span className="muted">Status, assignee and tags stay here: nothing is sent to the customer.</span>
      </div>
      <ErrorLine message={error} className="ticket__error" />
    </div>
  );
}

export function TicketDetailView({ id, onBack, openTask }: { id: string; onBack: () => void; openTask: (id: string) => void }) {
  const version = useStoreSelector((state) => state.ticketsVersion);
  const thread = useStoreData(`${id}\n${version}`, (store) => store.getTicket(id));
  const people = useStoreData(`assignees\n${version}`, (store) => store.listTickets({ status: 'all', limit: 1 }));
  const assignees = people.data?.assignees ?? [];
  const back = (
    <button type="button" className="link-button view-header__back" onClick={onBack}>
      ← Tickets
    </button>
  );
  if (thread.data === undefined) {
    return (
      <section className="page ticket" aria-label="Ticket">
        <header className="view-header">{back}</header>
        {thread.error !== null ? (
          <p className="ticket__error tone-danger" role="alert">
            Could not load the ticket: <OutsideText as="span" text={thread.error} />
          </p>
        ) : (
          <Spinner label="Loading the ticket" />
        )}
      </section>
    );
  }
  const { ticket, messages } = thread.data;
  const waiting = waitingReply(messages);
  const requester = ticket.requester;
  return (
    <section className="page ticket" aria-label={`Ticket ${ticketRef(ticket)}`}>
      <header className="view-header">
        {back}
        <h1>
          <span className="ticket__ref">{ticketRef(ticket)}</span> <SafeName text={ticket.subject} />
        </h1>
        {ticket.erased ? <Badge tone="danger">Erased</Badge> : null}
        <MetaRow className="view-header__meta">
          <span>
            <SafeName text={requesterName(ticket)} />
            {!ticket.erased && requester?.name && requester.email ? <SafeName text={` <${requester.email}>`} /> : ''}
          </span>
          <span>
            desk <SafeName text={ticket.desk} />
          </span>
        </MetaRow>
      </header>
      <TicketFields thread={thread.data} assignees={assignees} openTask={openTask} />
      <ol className="ticket__thread" aria-label="Thread">
        {messages
          .filter((m) => m !== waiting)
          .map((message) => (
            <TicketMessageItem key={message.id} message={message} assignees={assignees} />
          ))}
      </ol>
      {waiting !== undefined ? (
        <ReplyApproval ticketId={ticket.id} message={waiting} assignees={assignees} />
      ) : !ticket.erased ? (
        <TicketComposer ticketId={ticket.id} canReply={ticket.mailbox !== null} />
      ) : null}
    </section>
  );
}
