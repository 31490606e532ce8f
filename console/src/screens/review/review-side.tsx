// The review screen's side column: checks, browser check, the reviewer's verdict, cost per model,
// and the decision: approve, reject with a reason, or send the line comments back to the agent.
import { useEffect, useId, useRef, type KeyboardEvent } from 'react';
import type { Approval, Task, TaskDetail } from '../../records';
import { formatDuration, formatMoney } from '../../frame';
import { Button, ModelChip, SrOnly } from '../../look';
import { approvalCopy, modelChipKind } from '../approvals';
import { useShown } from '../../shared/use-shown';
import { hasCommandModifier, isCommandEnter, isEditableTarget } from '../../shared/keys';
import { useTaskControls } from '../../shared/use-task-controls';
import { useDraft, useKeyedAction, usePelkrowStore, useStoreData, useStoreSelector, workKey } from '../../store';
import { textLeftAfterSend } from '../conversation/composer/composer-model';
import { latestArtifact } from '../conversation/model';
import { BrowserCheckView, GatesChecksList } from './checks';
import {
  browserOfGates,
  changeRequestMessage,
  deliveringApproval,
  fixRequest,
  type LineComment,
  type ReviewFindings,
} from './review-model';
import { SafeName, OutsideText } from '../../shared';

export interface ReviewSideProps {
  task: Task;
  detail: TaskDetail | null;
  findings: ReviewFindings;
  comments: readonly LineComment[];
  /** After the comments went to the agent: the screen forgets those (not ones added meanwhile). */
  onSent: (sent: readonly LineComment[]) => void;
  onDone: () => void;
}

type Outcome = { text: string; error: boolean } | null;

export function ReviewSide({ task, detail, findings, comments, onSent, onDone }: ReviewSideProps) {
  const store = usePelkrowStore();
  const controls = useTaskControls();
  const approvals = useStoreSelector((state) => state.approvals);
  const endpoints = useStoreSelector((state) => state.endpoints);
  const spendVersion = useStoreSelector((state) => state.spendVersion);
  const ledger = useStoreData(`ledger:${task.id}:${spendVersion}`, (current) => current.taskLedger(task.id));
  // The note, the reason and the decision in flight belong to the task's review, not to this
  // column (which shows only on the Changes tab): a tab switch keeps them, and a second press
  // after coming back sends nothing.
  const [note, setNote] = useDraft(workKey('review', task.id, 'note'), '');
  const [rejecting, setRejecting] = useDraft(workKey('review', task.id, 'rejecting'), false);
  const [reason, setReason, clearReason] = useDraft(workKey('review', task.id, 'reason'), '');
  const [success, setSuccess, clearSuccess] = useDraft<string | null>(workKey('review', task.id, 'outcome'), null);
  const deciding = useKeyedAction(workKey('review', task.id, 'decide'), 'Review');
  const running = deciding.busy;
  const outcome: Outcome = deciding.error !== null ? { text: deciding.error, error: true } : success !== null ? { text: success, error: false } : null;
  const shown = useShown();
  const rejectId = useId();

  const approval = deliveringApproval(task.id, approvals, detail);
  const copy = approval === null ? null : approvalCopy(approval.action);
  const gates = latestArtifact(detail, 'gates');
  const browser = browserOfGates(latestArtifact(detail, 'browser'), gates);

  const run = (label: string, work: () => Promise<unknown>, done: string, after?: () => void) => {
    if (running) return;
    clearSuccess();
    deciding.run(
      work,
      () => {
        setSuccess(done);
        after?.();
      },
      { label },
    );
  };
  // Back to the session only while the review is still on screen.
  const leave = () => {
    if (shown.current) onDone();
  };

  const approve = (target: Approval) => run('Approve', () => store.decide(target, { decision: 'approve' }), 'Approved', leave);
  const reject = (target: Approval) => {
    const trimmed = reason.trim();
    if (trimmed === '') return;
    const sent = reason;
    run('Reject', () => store.decide(target, { decision: 'reject', reason: trimmed }), 'Rejected', () => {
      clearReason(sent);
      leave();
    });
  };
  const requestChanges = () => {
    const sentComments = comments;
    const sentNote = note;
    const taskId = task.id;
    run('Request changes', () => controls.steer(taskId, changeRequestMessage(sentComments, sentNote), 'now'), 'Sent to the agent as one message', () => {
      setNote((current) => textLeftAfterSend(current, sentNote));
      onSent(sentComments);
    });
  };
  const fix = (index: number) => {
    const request = fixRequest(task, index, findings.items[index]);
    const taskId = task.id;
    run(
      'Fix it',
      () => (request.kind === 'fix_task' ? store.fixFinding(taskId, request.index) : controls.steer(taskId, request.message, 'now')),
      'Asked the agent to fix it',
    );
  };

  // Cmd/Ctrl+Enter on the page approves, unless a field or an inner handler took the key: typing
  // a comment must never deliver the branch.
  const approveRef = useRef<() => void>(() => {});
  approveRef.current = () => {
    if (approval !== null) approve(approval);
  };
  const hasApproval = approval !== null;
  useEffect(() => {
    if (!hasApproval) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Enter' || !hasCommandModifier(event) || event.shiftKey) return;
      if (event.defaultPrevented || isEditableTarget(event.target)) return;
      event.preventDefault();
      approveRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [hasApproval]);

  const onReasonKey = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (isCommandEnter(event)) {
      event.preventDefault();
      if (approval !== null && !running) reject(approval);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      setRejecting(false);
    }
  };

  const count = comments.length;
  return (
    <aside className="review__side" aria-label="Review summary">
      <section className="review__block">
        <h2>Checks</h2>
        {gates === null ? <p className="muted">No checks ran.</p> : <GatesChecksList artifact={gates} />}
      </section>
      {browser !== null ? (
        <section className="review__block">
          <h2>In the browser</h2>
          <BrowserCheckView artifact={browser} artifacts={detail?.artifacts ?? []} />
        </section>
      ) : null}
      <section className="review__block">
        <h2>Review</h2>
        {findings.summary === null ? (
          <p className="muted">No review yet.</p>
        ) : (
          <>
            <p>
              <span className={findings.approved ? 'tone-success' : 'tone-warning'} aria-hidden="true">
                {findings.approved ? '✓' : '!'}
              </span>{' '}
              {findings.approved ? 'Approved. ' : 'Changes suggested. '}“<OutsideText as="span" text={findings.summary} />”
            </p>
            <ul className="checks" aria-label="Reviewer findings">
              {findings.items.map((item, index) => (
                <li key={index} className="finding">
                  <span>
                    <span className="tone-warning" aria-hidden="true">
                      !
                    </span>{' '}
                    {item.file !== undefined ? (
                      <code className="finding__where">
                        <SafeName text={item.file} />
                        {item.line !== undefined ? `:${item.line}` : ''}
                      </code>
                    ) : null}{' '}
                    <OutsideText as="span" text={item.comment} />
                  </span>
                  <Button
                    size="sm"
                    className="finding__fix"
                    aria-label={`Fix it: finding ${index + 1}`}
                    disabled={running}
                    onClick={() => fix(index)}
                  >
                    Fix it
                  </Button>
                </li>
              ))}
            </ul>
          </>
        )}
      </section>
      <section className="review__block">
        <h2>Cost</h2>
        {ledger.data === undefined || ledger.data.taskId !== task.id ? (
          <p className="muted"><OutsideText as="span" text={ledger.error ?? 'Loading…'} /></p>
        ) : (
          <ul className="checks">
            {ledger.data.models.map((row) => {
              const kind = modelChipKind(row.model, row.kind, endpoints);
              return (
                <li key={row.model}>
                  <ModelChip kind={kind} model={row.model} /> · {row.steps} {row.steps === 1 ? 'step' : 'steps'}
                  <SrOnly> ({kind})</SrOnly>{' '}
                  <span className="muted">
                    {formatMoney(row.costUsd)} · {formatDuration(row.wallMs)}
                  </span>
                </li>
              );
            })}
          </ul>
        )}
      </section>
      <section className="review__block review__decide">
        <textarea
          rows={2}
          aria-label="Anything else for the agent"
          placeholder={`Anything else? ${count} line ${count === 1 ? 'comment' : 'comments'} so far`}
          value={note}
          onChange={(event) => setNote(event.target.value)}
        />
        <div className="review__actions">
          {approval !== null && copy !== null ? (
            <Button variant="primary" title="Cmd/Ctrl+Enter" disabled={running} onClick={() => approve(approval)}>
              {approval.action === 'deliver_branch' ? 'Approve and deliver branch' : copy.approve}
            </Button>
          ) : null}
          <Button disabled={running || (count === 0 && note.trim() === '')} onClick={requestChanges}>
            Request changes
          </Button>
          {approval !== null && copy !== null ? (
            <Button variant="ghost" aria-expanded={rejecting} disabled={running} onClick={() => setRejecting((open) => !open)}>
              Reject
            </Button>
          ) : null}
        </div>
        {approval !== null && copy !== null && rejecting ? (
          <form
            noValidate
            className="review__reject"
            onSubmit={(event) => {
              event.preventDefault();
              reject(approval);
            }}
          >
            <label htmlFor={rejectId}>{copy.rejectQuestion}</label>
            <textarea id={rejectId} rows={2} value={reason} autoFocus onChange={(event) => setReason(event.target.value)} onKeyDown={onReasonKey} />
            <Button type="submit" variant="danger" disabled={running || reason.trim() === ''}>
              {copy.confirmReject}
            </Button>
          </form>
        ) : null}
        {outcome !== null ? (
          outcome.error ? (
            <p className="tone-danger" role="alert">
              {outcome.text}
            </p>
          ) : (
            <p className="review__result" role="status">
              {outcome.text}
            </p>
          )
        ) : null}
      </section>
    </aside>
  );
}
