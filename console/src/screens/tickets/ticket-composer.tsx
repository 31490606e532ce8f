import { useId } from 'react';
import { Button } from '../../look';
import { useDraft, useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { ErrorLine } from '../../shared';

export function TicketComposer({ ticketId, canReply }: { ticketId: string; canReply: boolean }) {
  const store = usePelkrowStore();
  const id = useId();
  // The text and the send belong to the ticket: they outlive the screen and never reach another ticket.
  const [mode, setMode] = useDraft<'reply' | 'note'>(workKey('ticket', ticketId, 'compose', 'mode'), canReply ? 'reply' : 'note');
  const [text, setText, clearText] = useDraft(workKey('ticket', ticketId, 'compose'), '');
  const { busy, error, run } = useKeyedAction(workKey('ticket', ticketId, 'compose', 'send'), 'Send to the ticket');
  const blank = text.trim() === '';
  const send = (work: () => Promise<unknown>) => {
    const sent = text;
    run(work, () => clearText(sent));
  };
  return (
    <section className="ticket__reply" aria-label="Reply or note">
      <div role="group" aria-label="Write" className="ticket__actions">
        <Button size="sm" aria-pressed={mode === 'reply'} disabled={!canReply} onClick={() => setMode('reply')}>
          Reply
        </Button>
        <Button size="sm" aria-pressed={mode === 'note'} onClick={() => setMode('note')}>
          Internal note
        </Button>
      </div>
      <label htmlFor={id}>{mode === 'reply' ? 'Instructions for the draft, or your own reply' : 'A note for the team; the customer never sees it'}</label>
      <textarea
        id={id}
        rows={4}
        value={text}
        disabled={busy}
        placeholder={mode === 'reply' ? 'e.g. apologise and offer a refund' : 'What the team should know'}
        onChange={(e) => setText(e.target.value)}
      />
      {mode === 'reply' ? (
        <>
          <div className="ticket__actions">
            <Button size="sm" disabled={busy || blank} onClick={() => send(() => store.draftTicketReply(ticketId, { text }))}>
              Use my text
            </Button>
            <Button
              size="sm"
              variant="primary"
              disabled={busy}
              onClick={() => send(() => store.draftTicketReply(ticketId, blank ? {} : { instructions: text.trim() }))}
            >
              Draft a reply
            </Button>
          </div>
          <p className="muted">Either way the reply waits for your approval before it goes to the customer.</p>
        </>
      ) : (
        <div className="ticket__actions">
          <Button size="sm" disabled={busy || blank} onClick={() => send(() => store.addTicketNote(ticketId, text.trim()))}>
            Add note
          </Button>
        </div>
      )}
      {!canReply ? <p className="muted">This ticket’s desk has no mailbox, so replies cannot be sent.</p> : null}
      <ErrorLine message={error} className="ticket__error" />
    </section>
  );
}
