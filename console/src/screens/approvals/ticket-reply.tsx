// A helpdesk_reply approval's body: the ticket and the exact reply it would send.
import type { Ticket, TicketStatus } from '../../records';
import { Button, Spinner } from '../../look';
import { buildRoute, makeRoute } from '../../frame';
import { useStoreData, type PelkrowStore, type StoreData } from '../../store';
import { OutsideText } from '../../shared/outside-text';
import { SafeName } from '../../shared';

const TICKET_STATUS_LABELS: Readonly<Record<TicketStatus, string>> = {
  new: 'New',
  open: 'Open',
  pending: 'Waiting on customer',
  solved: 'Solved',
  closed: 'Closed',
};

/** How a ticket is named in text: "#" and its number. */
export const ticketReference = (ticket: Pick<Ticket, 'number'>): string => `#${ticket.number}`;

type TicketReply = Awaited<ReturnType<PelkrowStore['getTicketReply']>>;

/** The reply a helpdesk_reply approval would send, loaded once per approval (null: not one). */
export function useTicketReply(approvalId: string | null): StoreData<TicketReply> {
  return useStoreData(approvalId === null ? null : `ticket-reply\n${approvalId}`, (store) => store.getTicketReply(approvalId!));
}

/** Shows the reply a helpdesk_reply approval would send; a failed load offers another try. */
export function TicketReplyBlock({ reply }: { reply: StoreData<TicketReply> }) {
  const { data, error, loading } = reply;
  if (data === undefined) {
    if (error !== null && !loading) {
      return (
        <div className="approval-card__error" role="alert">
          <p className="tone-danger">The reply could not be loaded, so it cannot be sent yet.</p>
          <p className="muted"><OutsideText as="span" text={error} /></p>
          <Button size="sm" onClick={reply.reload}>
            Try again
          </Button>
        </div>
      );
    }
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
        Reply on ticket {ticketReference(ticket)} (<SafeName text={ticket.desk} />){' '}
        <button type="button" className="link-button" onClick={open}>
          Open the ticket
        </button>
      </p>
      <dl className="outbound-email__headers">
        <dt>To</dt>
        <dd>
          <SafeName text={message.to.join(', ')} />
        </dd>
        <dt>Subject</dt>
        <dd>
          <SafeName text={message.subject} />
        </dd>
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
