import { useId } from 'react';
import type { Assignee, TicketMessage } from '../../records';
import { Button, Spinner } from '../../look';
import { useDraft, useKeyedAction, usePelkrowStore, workKey } from '../../store';
import { ErrorLine } from '../../shared';
import { messageAuthor, refusalReason, replyApproval, replyRows, ticketStatusLabels, waitingReply } from './tickets-model';
import { SafeName } from '../../shared';

/** Reset by its key whenever the message, its reply status or its text changes. */
export function ReplyApproval(props: { ticketId: string; message: TicketMessage; assignees: readonly Assignee[] }) {
  const { message } = props;
  return <ReplyApprovalBody key={`${message.id}\n${message.reply?.status}\n${message.text}`} {...props} />;
}

function ReplyApprovalBody({ ticketId, message, assignees }: { ticketId: string; message: TicketMessage; assignees: readonly Assignee[] }) {
  const store = usePelkrowStore();
  const id = useId();
  const reply = message.reply!;
  // The edit, the refusal and the decision belong to this waiting reply, not to the view: they
  // outlive the screen. An edit made over an older text of the reply is not shown over a newer one.
  const key = (part: string) => workKey('ticket', ticketId, 'reply', message.id, part);
  const [edit, setEdit] = useDraft<{ over: string; text: string } | null>(key('text'), null);
  const text = edit !== null && edit.over === message.text ? edit.text : message.text;
  const setText = (next: string) => setEdit({ over: message.text, text: next });
  const [refusing, setRefusing] = useDraft(key('refusing'), false);
  const [reason, setReason] = useDraft(key('reason'), '');
  const action = useKeyedAction(key('decide'), 'Decide the reply');
  const { busy, error } = action;
  const [done, setDone] = useDraft(key('done'), false);

  if (reply.status === 'drafting') {
    return (
      <section className="ticket__reply" aria-label="Reply being drafted">
        <Spinner label="A local model is drafting the reply" />
        <p>A local model is drafting the reply. It will wait for you here.</p>
      </section>
    );
  }

  const edited = text.trim() !== message.text.trim();
  const run = (work: () => Promise<void>, keepDisabled = false) =>
    action.run(work, () => {
      if (keepDisabled) setDone(true);
    });
  const approve = () =>
    run(async () => {
      let current = reply;
      if (edited) {
        const thread = await store.editTicketReply(ticketId, message.id, text);
        // The edit replaces the approval: decide the new waiting reply's.
        current = waitingReply(thread.messages)?.reply ?? { ...reply, approvalId: null };
      }
      const approval = replyApproval(current, store.getState().approvals);
      await store.decide(approval, { decision: 'approve' });
    });
  const save = () => run(async () => void (await store.editTicketReply(ticketId, message.id, text)));
  const refuse = () => {
    const why = refusalReason(reason);
    if (why === null) return;
    // A reply without an approval fails here with "This reply has no approval to decide".
    run(async () => {
      await store.decide(replyApproval(reply, store.getState().approvals), { decision: 'reject', reason: why });
    }, true);
  };
  const disabled = busy || done;
  return (
    <section className="ticket__reply" aria-label="Reply waiting for approval">
      <p>
        <strong>Reply to approve</strong> · by <SafeName text={messageAuthor(message, assignees)} /> · to <SafeName text={message.to.join(', ')} /> · “
        <SafeName text={message.subject} />”
      </p>
      {reply.shadow ? <p className="tone-warning">Shadow mode: the desk’s auto-send rule would have sent this on its own. It still waits for you.</p> : null}
      {reply.suggestedStatus !== null ? (
        <p className="muted">
          Once sent, the ticket becomes “{ticketStatusLabels[reply.suggestedStatus].label}”
          {reply.suggestedTags.length > 0 ? `, tagged ${reply.suggestedTags.join(', ')}` : ''}.
        </p>
      ) : null}
      <label htmlFor={`${id}-text`}>The email’s text (edit it before sending)</label>
      <textarea id={`${id}-text`} rows={replyRows(text)} value={text} disabled={disabled} onChange={(e) => setText(e.target.value)} />
      {refusing ? (
        <div className="ticket__actions">
          <label htmlFor={`${id}-reason`}>Why not send it? Nothing goes out.</label>
          <textarea id={`${id}-reason`} rows={2} value={reason} disabled={disabled} onChange={(e) => setReason(e.target.value)} />
          <Button size="sm" disabled={disabled} onClick={() => setRefusing(false)}>
            Back
          </Button>
          <Button size="sm" variant="danger" disabled={disabled || refusalReason(reason) === null} onClick={refuse}>
            Don’t send
          </Button>
        </div>
      ) : (
        <div className="ticket__actions">
          <Button size="sm" disabled={disabled} onClick={() => setRefusing(true)}>
            Don’t send…
          </Button>
          <Button size="sm" disabled={disabled || !edited} onClick={save}>
            Save changes
          </Button>
          <Button size="sm" variant="primary" disabled={disabled || text.trim() === ''} onClick={approve}>
            {edited ? 'Save and send' : 'Approve and send'}
          </Button>
        </div>
      )}
      <ErrorLine message={error} className="ticket__error" />
    </section>
  );
}
