// The approval card: decide, answer or reject an approval wherever it appears.
import { useId, useRef, type KeyboardEvent } from 'react';
import type { Approval } from '../../records';
import { Badge, Button, Card, Kbd } from '../../look';
import { formatClock } from '../../frame';
import { useDraft, useKeyedAction, useListedTask, usePelkrowStore, workKey } from '../../store';
import { isCommandEnter, isSendEnter } from '../../shared/keys';
import { approvalActionLabel, approvalCopy, decidedWord, riskTone } from './copy';
import { OutboundEmailSummary } from './outbound-email-summary';
import { TicketReplyBlock, useTicketReply } from './ticket-reply';
import { OutsideText, SafeName } from '../../shared';

export interface ApprovalCardProps {
  approval: Approval;
  compact?: boolean;
}

/** An approval: the decided line once decided, else the card that decides it. */
export function ApprovalCard({ approval, compact = false }: ApprovalCardProps) {
  if (approval.status !== 'pending') return <ApprovalDecidedLine approval={approval} />;
  return <PendingApprovalCard key={approval.id} approval={approval} compact={compact} />;
}

/** One line saying how an approval was decided, why, by whom and when. */
export function ApprovalDecidedLine({ approval }: { approval: Approval }) {
  const reason = approval.reason !== null && approval.reason !== '' ? `: ${approval.reason}` : '';
  return (
    <p className="approval-decided">
      <Badge tone={approval.status === 'approved' ? 'success' : 'danger'}>{decidedWord(approval)}</Badge>
      <span>
        {approvalActionLabel(approval.action)}
        {reason !== '' ? <OutsideText as="span" text={reason} /> : null}
      </span>
      {approval.decidedBy !== null || approval.decidedAt !== null ? (
        <span className="muted">
          {approval.decidedBy !== null ? <> by <SafeName text={approval.decidedBy} /></> : ''}
          {approval.decidedAt !== null ? ` at ${formatClock(approval.decidedAt)}` : ''}
        </span>
      ) : null}
    </p>
  );
}

function ApprovalBody({ approval, compact, ticketReply }: { approval: Approval; compact: boolean; ticketReply: ReturnType<typeof useTicketReply> }) {
  if (approval.action === 'send_email') return <OutboundEmailSummary summary={approval.summary} />;
  if (approval.action === 'helpdesk_reply') return <TicketReplyBlock reply={ticketReply} />;
  return (
    <>
      <OutsideText className="approval-card__body" text={approval.summary} />
      {approval.action === 'approve_plan' && !compact ? (
        <p className="approval-card__hint">
          The full plan is above. Approving starts the coding; rejecting sends the plan back.
        </p>
      ) : null}
    </>
  );
}

function PendingApprovalCard({ approval, compact }: { approval: Approval; compact: boolean }) {
  const store = usePelkrowStore();
  const copy = approvalCopy(approval.action);
  const question = approval.action === 'answer_question';
  const titleId = useId();
  const taskTitle = useListedTask(approval.taskId)?.title;
  const cardRef = useRef<HTMLElement>(null);
  const answerRef = useRef<HTMLTextAreaElement>(null);
  // The answer, the reason and the request belong to the approval, not to this card: the inbox,
  // the agents board and the conversation show the same ones.
  const [answer, setAnswer, clearAnswer] = useDraft(workKey('approval', approval.id, 'answer'), '');
  const [reason, setReason, clearReason] = useDraft(workKey('approval', approval.id, 'reason'), '');
  const [rejecting, setRejecting, clearRejecting] = useDraft(workKey('approval', approval.id, 'rejecting'), false);
  const deciding = useKeyedAction(workKey('approval', approval.id, 'decide'), copy.approve);
  const { busy: running, error } = deciding;
  // A ticket reply is sent only once the card shows the text it would send.
  const ticketReply = useTicketReply(approval.action === 'helpdesk_reply' ? approval.id : null);
  const unseen = approval.action === 'helpdesk_reply' && ticketReply.data === undefined;

  // The store's approval is decided by the time the request ends, and this card goes with it.
  const run = (label: string, work: () => Promise<unknown>, done: () => void) => deciding.run(work, done, { label });

  const approve = () => {
    if (running || unseen) return;
    if (question) {
      const text = answer.trim();
      if (text === '') {
        answerRef.current?.focus();
        return;
      }
      const sent = answer;
      run('Answer', () => store.answer(approval.taskId, text), () => clearAnswer(sent));
      return;
    }
    run(copy.approve, () => store.decide(approval, { decision: 'approve' }), () => {});
  };

  const reject = () => {
    const text = reason.trim();
    if (running || text === '') return;
    const sent = reason;
    run(copy.confirmReject, () => store.decide(approval, { decision: 'reject', reason: text }), () => {
      clearReason(sent);
      clearRejecting();
    });
  };

  const leaveRejectMode = () => {
    setRejecting(false);
    cardRef.current?.focus();
  };

  const onCardKey = (event: KeyboardEvent<HTMLElement>) => {
    if (event.target !== event.currentTarget) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      if (running) return;
      if (question && !rejecting) answerRef.current?.focus();
      else if (!rejecting) approve();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      cardRef.current?.blur();
    }
  };

  const onAnswerKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (isSendEnter(event)) {
      event.preventDefault();
      if (answer.trim() !== '' && !running) approve();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      cardRef.current?.focus();
    }
  };

  const onReasonKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (isCommandEnter(event)) {
      event.preventDefault();
      reject();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      leaveRejectMode();
    }
  };

  return (
    <Card
      ref={cardRef}
      tone="accent"
      className={compact ? 'approval-card approval-card--compact' : 'approval-card'}
      tabIndex={0}
      // Once decided, the focus moves on to the next waiting card (or the screen's prompt box).
      data-focus-next=""
      // A waiting card is where the keyboard lands on opening its task or the inbox, ahead of the
      // prompt box: one Tab away rather than a whole transcript.
      data-focus-landing={compact ? undefined : ''}
      // Named with its task too: cards of one kind on one screen are told apart.
      aria-labelledby={taskTitle === undefined ? titleId : `${titleId} ${titleId}-task`}
      title={copy.title}
      titleId={titleId}
      actions={<Badge tone={riskTone(approval.risk)}>{approval.risk} risk</Badge>}
      onKeyDown={onCardKey}
    >
      {taskTitle !== undefined ? (
        <span className="pk-sr-only" id={`${titleId}-task`}>
          for <SafeName text={taskTitle} />
        </span>
      ) : null}
      <ApprovalBody approval={approval} compact={compact} ticketReply={ticketReply} />
      {rejecting ? (
        <>
          <textarea
            className="approval-card__answer"
            aria-label={copy.rejectQuestion}
            rows={2}
            autoFocus
            placeholder="Reason for rejecting (required)"
            value={reason}
            onChange={(event) => setReason(event.target.value)}
            onKeyDown={onReasonKey}
          />
          <div className="approval-card__actions">
            <Button variant="danger" disabled={running || reason.trim() === ''} onClick={reject}>
              {copy.confirmReject}
            </Button>
            <Button variant="ghost" onClick={leaveRejectMode}>
              Cancel
            </Button>
            <span className="approval-card__hint">
              <Kbd>⌘/Ctrl</Kbd>+<Kbd>Enter</Kbd> to reject
            </span>
          </div>
        </>
      ) : (
        <>
          {question ? (
            <textarea
              ref={answerRef}
              className="approval-card__answer"
              aria-label="Your answer"
              rows={2}
              placeholder="The agent goes on with it"
              value={answer}
              onChange={(event) => setAnswer(event.target.value)}
              onKeyDown={onAnswerKey}
            />
          ) : null}
          <div className="approval-card__actions">
            <Button variant="primary" disabled={running || unseen || (question && answer.trim() === '')} onClick={approve}>
              {copy.approve}
            </Button>
            <Button variant="danger" onClick={() => setRejecting(true)}>
              {copy.reject}
            </Button>
            {compact ? null : question ? (
              <span className="approval-card__hint">
                <Kbd>Enter</Kbd> sends the answer · <Kbd>Shift</Kbd>+<Kbd>Enter</Kbd> new line
              </span>
            ) : (
              <span className="approval-card__hint">
                <Kbd>Enter</Kbd> approves when this card is focused
              </span>
            )}
          </div>
        </>
      )}
      {error !== null ? (
        <p className="approval-card__error" role="alert">
          <OutsideText as="span" text={error} />
        </p>
      ) : null}
    </Card>
  );
}
