import { useEffect, useState } from 'react';
import type { Assignee, TicketMessage, TicketPriority, TicketStatus, TicketThread } from '../../records';
import { Badge, Button, Select, Spinner } from '../../look';
import { formatClock } from '../../frame/format';
import { usePelkrowStore, useStoreData, useStoreSelector } from '../../store';
import { ErrorLine, MetaRow, failureText } from '../../shared';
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
        <strong>{messageAuthor(message, assignees)}</strong> · {kind}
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

function TicketFields({ thread, assignees, openTask }: { thread: TicketThread; assignees: readonly Assignee[]; openTask: (id: string) => void }) {
  const store = usePelkrowStore();
  const { ticket } = thread;
  const tagsKey = ticket.tags.join(',');
  const [tags, setTags] = useState(ticket.tags.join(', '));
  const [error, setError] = useState<string | null>(null);
  const [escalating, setEscalating] = useState(false);
  useEffect(() => setTags(tagsKey.split(',').filter(Boolean).join(', ')), [tagsKey]);
  const update = (body: Parameters<typeof store.updateTicket>[1]) => {
    setError(null);
    store.updateTicket(ticket.id, body).catch((failure: unknown) => setError(failureText(failure)));
  };
  const escalate = () => {
    setEscalating(true);
    setError(null);
    store.escalateTicket(ticket.id, {}).then(
      (answer) => openTask(answer.taskId),
      (failure: unknown) => {
        setEscalating(false);
        setError(failureText(failure));
      },
    );
  };
  return (
    <div className="ticket__head">
      <div className="field-grid ticket__fields">
        <label className="field-grid__field">
          Status
          <Select disabled={ticket.erased} value={ticket.status} onChange={(e) => update({ status: e.target.value as TicketStatus })}>
            {TICKET_STATUSES.map((s) => (
              <option key={s} value={s}>
                {ticketStatusLabels[s].label}
              </option>
            ))}
          </Select>
        </label>
        <label className="field-grid__field">
          Priority
          <Select disabled={ticket.erased} value={ticket.priority} onChange={(e) => update({ priority: e.target.value as TicketPriority })}>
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
            disabled={ticket.erased}
            value={ticket.assignee ?? ''}
            onChange={(e) => update({ assignee: e.target.value === '' ? null : e.target.value })}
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
            disabled={ticket.erased}
            value={tags}
            onChange={(e) => setTags(e.target.value)}
            onBlur={() => {
              const next = changedTags(tags, ticket.tags);
              if (next !== null) update({ tags: next });
            }}
          />
        </label>
      </div>
      <div className="ticket__actions">
        {ticket.escalationTaskId !== null ? (
          <Button size="sm" onClick={() => openTask(ticket.escalationTaskId!)}>
            Open the fix task
          </Button>
        ) : !ticket.erased ? (
          <Button size="sm" disabled={escalating} onClick={escalate}>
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
            Could not load the ticket: {thread.error}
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
