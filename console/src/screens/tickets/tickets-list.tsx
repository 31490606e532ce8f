import { memo, useEffect, useId, useState } from 'react';
import type { Desk, Ticket, TicketList, TicketPriority } from '../../records';
import { Badge, Button, EmptyState, Mascot, Segmented, Select, Spinner } from '../../look';
import { formatAgo } from '../../frame/format';
import { useDraft, useKeyedAction, useNow, usePelkrowStore, useStoreData, useStoreSelector, useUserWork, workKey } from '../../store';
import { ErrorLine, MetaRow, useDebounced } from '../../shared';
import {
  TICKETS_CLOCK_MS,
  TICKET_PRIORITIES,
  assigneeChoices,
  assigneeName,
  exampleDesk,
  requesterName,
  ticketFilters,
  ticketPriorityLabels,
  ticketQuery,
  ticketRef,
  ticketStatusLabels,
  ticketsHeaderLine,
  type TicketFilterState,
} from './tickets-model';
import { SafeName } from '../../shared/safe-name';
import { outsideName } from '../../shared';
import { OutsideText } from '../../shared/outside-text';

interface TicketRowProps {
  ticket: Ticket;
  assignee: string;
  manyDesks: boolean;
  now: number;
  onOpen: (id: string) => void;
}

/** What a row shows of its ticket: a reload that brings the same ticket leaves the row alone. */
function sameRow(a: TicketRowProps, b: TicketRowProps): boolean {
  const x = a.ticket;
  const y = b.ticket;
  return (
    a.assignee === b.assignee &&
    a.manyDesks === b.manyDesks &&
    a.now === b.now &&
    a.onOpen === b.onOpen &&
    x.id === y.id &&
    x.number === y.number &&
    x.subject === y.subject &&
    x.status === y.status &&
    x.priority === y.priority &&
    x.pendingReply === y.pendingReply &&
    x.desk === y.desk &&
    x.erased === y.erased &&
    x.lastMessageAt === y.lastMessageAt &&
    x.requester?.name === y.requester?.name &&
    x.requester?.email === y.requester?.email &&
    x.tags.join(',') === y.tags.join(',')
  );
}

const TicketRow = memo(function TicketRow({ ticket, assignee, manyDesks, now, onOpen }: TicketRowProps) {
  const status = ticketStatusLabels[ticket.status];
  const priority = ticketPriorityLabels[ticket.priority];
  return (
    <li className={`ticket-row${ticket.pendingReply ? ' ticket-row--waiting' : ''}`}>
      <button type="button" className="ticket-row__open" aria-label={outsideName(`${ticketRef(ticket)} ${ticket.subject}`)} onClick={() => onOpen(ticket.id)}>
        <span className="ticket-row__ref">{ticketRef(ticket)}</span> <span className="ticket-row__subject">
          <SafeName text={ticket.subject} />
        </span>
      </button>
      <MetaRow
        className="ticket-row__meta"
        lead={
          <>
            <Badge tone={status.tone}>{status.label}</Badge>
            {ticket.priority !== 'normal' ? <Badge tone={priority.tone}>{priority.label}</Badge> : null}
            {ticket.pendingReply ? <Badge tone="warning">Reply to approve</Badge> : null}
          </>
        }
      >
        <span>
          <SafeName text={requesterName(ticket)} />
        </span>
        <span>
          <SafeName text={assignee} />
        </span>
        {manyDesks ? (
          <span>
            <SafeName text={ticket.desk} />
          </span>
        ) : null}
        {ticket.tags.length > 0 ? (
          <span>
            <SafeName text={ticket.tags.join(', ')} />
          </span>
        ) : null}
        <span>{formatAgo(ticket.lastMessageAt, now)}</span>
      </MetaRow>
    </li>
  );
}, sameRow);

/** Rows shown in the first frame; the rest follow a batch per task so the list paints at once. */
export const FIRST_ROWS = 60;
const ROWS_PER_BATCH = 400;

function useGrowingCount(total: number): number {
  const [shown, setShown] = useState(Math.min(total, FIRST_ROWS));
  useEffect(() => {
    if (shown >= total) return;
    const timer = setTimeout(() => setShown((count) => Math.min(total, count + ROWS_PER_BATCH)), 0);
    return () => clearTimeout(timer);
  }, [shown, total]);
  return Math.min(shown, total);
}

/** Rendered again only when the answer or the clock changes: typing a search does not touch it. */
const TicketRows = memo(function TicketRows({ list, now, onOpen }: { list: TicketList; now: number; onOpen: (id: string) => void }) {
  const manyDesks = list.desks.length > 1;
  const shown = useGrowingCount(list.tickets.length);
  return (
    <ul className="tickets__list" aria-label="Tickets">
      {list.tickets.slice(0, shown).map((ticket) => (
        <TicketRow
          key={ticket.id}
          ticket={ticket}
          assignee={assigneeName(ticket.assignee, list.assignees)}
          manyDesks={manyDesks}
          now={now}
          onOpen={onOpen}
        />
      ))}
    </ul>
  );
});

// A new ticket's fields and its request belong to the form, not to the list's view of it.
const NEW_TICKET = workKey('tickets', 'new');

function useNewTicketField<T>(name: string, initial: T) {
  return useDraft<T>(workKey(NEW_TICKET, 'field', name), initial);
}

function NewTicketForm({ desks, onClose, onOpened }: { desks: readonly Desk[]; onClose: () => void; onOpened: (id: string) => void }) {
  const store = usePelkrowStore();
  const work = useUserWork();
  const id = useId();
  const [desk, setDesk] = useNewTicketField('desk', desks[0]?.name ?? '');
  const [email, setEmail] = useNewTicketField('email', '');
  const [name, setName] = useNewTicketField('name', '');
  const [subject, setSubject] = useNewTicketField('subject', '');
  const [priority, setPriority] = useNewTicketField<TicketPriority>('priority', 'normal');
  const [text, setText] = useNewTicketField('text', '');
  const { busy, error, run } = useKeyedAction(workKey(NEW_TICKET, 'open'), 'Open the ticket');
  const forget = () => work.clearDrafts(`${NEW_TICKET}/field/`);
  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    run(
      () => store.createTicket({ desk, subject, email, ...(name.trim() !== '' ? { name } : {}), text, priority }),
      (thread) => {
        forget();
        onOpened(thread.ticket.id);
      },
    );
  };
  return (
    <form className="ticket ticket-form" aria-label="New ticket" noValidate onSubmit={submit}>
      <fieldset disabled={busy}>
        <label htmlFor={`${id}-desk`}>Desk</label>
        <Select id={`${id}-desk`} value={desk} onChange={(e) => setDesk(e.target.value)}>
          {desks.map((d) => (
            <option key={d.name} value={d.name}>
              {outsideName(d.name)}
            </option>
          ))}
        </Select>
        <label htmlFor={`${id}-email`}>Requester’s email</label>
        <input id={`${id}-email`} type="email" required value={email} onChange={(e) => setEmail(e.target.value)} />
        <label htmlFor={`${id}-name`}>Their name</label>
        <input id={`${id}-name`} type="text" value={name} onChange={(e) => setName(e.target.value)} />
        <label htmlFor={`${id}-subject`}>Subject</label>
        <input id={`${id}-subject`} type="text" required value={subject} onChange={(e) => setSubject(e.target.value)} />
        <label htmlFor={`${id}-priority`}>Priority</label>
        <Select id={`${id}-priority`} value={priority} onChange={(e) => setPriority(e.target.value as TicketPriority)}>
          {TICKET_PRIORITIES.map((p) => (
            <option key={p} value={p}>
              {ticketPriorityLabels[p].label}
            </option>
          ))}
        </Select>
        <label htmlFor={`${id}-text`}>What they asked</label>
        <textarea id={`${id}-text`} rows={4} required value={text} onChange={(e) => setText(e.target.value)} />
        <ErrorLine message={error} className="ticket__error" />
        <div className="ticket__actions">
          <Button
            onClick={() => {
              forget();
              onClose();
            }}
          >
            Cancel
          </Button>
          <Button variant="primary" type="submit">
            Open ticket
          </Button>
        </div>
      </fieldset>
    </form>
  );
}

/** How long the search waits after the last key before it asks. */
export const SEARCH_QUIET_MS = 250;

export function TicketsListView({ onOpen }: { onOpen: (id: string) => void }) {
  const [filter, setFilter] = useState<TicketFilterState>({ status: 'active', desk: '', assignee: '', search: '' });
  // The field answers every key; the list asks the Supervisor once the typing pauses.
  const [searchText, setSearchText] = useState('');
  const search = useDebounced(searchText, SEARCH_QUIET_MS);
  const [formOpen, setFormOpen] = useDraft(workKey(NEW_TICKET, 'shown'), false);
  const version = useStoreSelector((state) => state.ticketsVersion);
  const now = useNow(TICKETS_CLOCK_MS);
  const query = ticketQuery({ ...filter, search });
  const key = `${JSON.stringify(query)}\n${version}`;
  const { data, error, loading, reload } = useStoreData(key, (store) => store.listTickets(query));
  const searchId = useId();
  const deskId = useId();
  const assigneeId = useId();
  const hasDesks = data !== undefined && data.desks.length > 0;
  const set = (patch: Partial<TicketFilterState>) => setFilter((prev) => ({ ...prev, ...patch }));

  return (
    <section className="page" aria-label="Tickets">
      <header className="view-header">
        <h1>Tickets</h1>
        {hasDesks ? <span className="view-header__meta muted">{ticketsHeaderLine(data.tickets)}</span> : null}
        <span className="view-header__spacer" />
        {hasDesks ? (
          <Button variant="primary" onClick={() => setFormOpen(!formOpen)}>
            New ticket
          </Button>
        ) : null}
      </header>
      {formOpen && data !== undefined ? (
        <NewTicketForm
          desks={data.desks}
          onClose={() => setFormOpen(false)}
          onOpened={(opened) => {
            setFormOpen(false);
            onOpen(opened);
          }}
        />
      ) : null}
      {hasDesks ? (
        <div className="tickets__filters">
          <Segmented label="Status" options={ticketFilters} value={filter.status} onChange={(status) => set({ status })} />
          {data.desks.length > 1 ? (
            <>
              <label htmlFor={deskId}>Desk</label>
              <Select id={deskId} value={filter.desk} onChange={(e) => set({ desk: e.target.value })}>
                <option value="">All desks</option>
                {data.desks.map((d) => (
                  <option key={d.name} value={d.name}>
                    {outsideName(d.name)}
                  </option>
                ))}
              </Select>
            </>
          ) : null}
          <label htmlFor={assigneeId}>Assigned to</label>
          <Select id={assigneeId} value={filter.assignee} onChange={(e) => set({ assignee: e.target.value })}>
            {assigneeChoices(data.assignees).map((choice) => (
              <option key={choice.value} value={choice.value}>
                {outsideName(choice.label)}
              </option>
            ))}
          </Select>
          <input
            id={searchId}
            type="search"
            aria-label="Search tickets"
            placeholder="Search subject, requester, tag or #12"
            value={searchText}
            onChange={(e) => setSearchText(e.target.value)}
          />
        </div>
      ) : null}
      {data === undefined || (error !== null && !loading) ? (
        error !== null ? (
          <p className="ticket__error tone-danger" role="alert">
            Could not load the tickets: <OutsideText as="span" text={error} /> <Button size="sm" onClick={reload}>Try again</Button>
          </p>
        ) : (
          <Spinner label="Loading tickets" />
        )
      ) : data.desks.length === 0 ? (
        <EmptyState title="No ticket desks yet" art={<Mascot mood="idle" size={56} />} className="tickets__empty">
          A desk turns a support mailbox into tickets. Pelkrow drafts replies on a local model, and nothing reaches a
          customer until you approve it. Add a desk to config.toml:
          <pre>{exampleDesk}</pre>
        </EmptyState>
      ) : data.tickets.length === 0 ? (
        <EmptyState title="Nothing here" art={<Mascot mood="done" size={56} />} className="tickets__empty">
          No tickets match these filters.
        </EmptyState>
      ) : (
        <TicketRows list={data} now={now} onOpen={onOpen} />
      )}
    </section>
  );
}
