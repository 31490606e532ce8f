// A helpdesk_reply approval's body: the ticket and the exact reply it would send.
import type { Ticket, TicketStatus } from '../../records';
import { Spinner } from '../../look';
import { buildRoute, makeRoute } from '../../frame';
import { useStoreData } from '../../store';
import { OutsideText } from '../../shared/outside-text';

const TICKET_STATUS_LABELS: Readonly<Record<TicketStatus, string>> = {
  new: 'New',
  open: 'Open',
  pending: 'Waiting on customer',
  solved: 'Solved',
  closed: 'Closed',
};

/** How a ticket is named in text: "#" and its number. */
export const ticketReference = (ticket: Pick<Ticket, 'number'>): string => `#${ticket.number}`;

/** Loads and shows the reply a helpdesk_reply approval would send. */
export function TicketReplyBlock({ approvalId }: { approvalId: string }) {
  const { data, error } = useStoreData(`ticket-reply\n${approvalId}`, (store) => store.getTicketReply(approvalId));
  if (data === undefined) {
    if (error !== null) return <p className="approval-card__error tone-danger">{error}</p>;
    return <Spinner label="Loading the reply" />;
  }
  const { ticket, message } = data;
  const next = message.reply?.suggestedStatus ?? null;
  const open = () => {
    window.location.hash = buildRoute(makeRoute({ view: 'tickets', ticket: ticket.id }));
  };
  return (
    <div className="outbound-email">
      <p className="outbound-email__headline">
        Reply on ticket {ticketReference(ticket)} ({ticket.desk}){' '}
        <button type="button" className="link-button" onClick={open}>
          Open the ticket
        </button>
      </p>
      <dl className="outbound-email__headers">
        <dt>To</dt>
        <dd>{message.to.join(', ')}</dd>
        <dt>Subject</dt>
        <dd>{message.subject}</dd>
        {next !== null ? (
          <>
            <dt>Then</dt>
            <dd>{TICKET_STATUS_LABELS[next]}</dd>
          </>
        ) : null}
      </dl>
      <OutsideText as="pre" className="outbound-email__body" label="The reply’s text" text={message.text} />
    </div>
  );
}
