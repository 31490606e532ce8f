// A pending approval and a task paused at its budget, as the agent cards and the inbox show
// them: the summary with its decision buttons, or the budget note.
import { useState } from 'react';
import type { Approval, Task } from '../../records';
import { failureText } from '../../shared';
import { Button } from '../../look/kit';
import { usePelkrowStore } from '../../store';

export function ApprovalCard({ approval, compact = false }: { approval: Approval; compact?: boolean }) {
  const store = usePelkrowStore();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [reason, setReason] = useState('');
  if (approval.status !== 'pending') {
    return (
      <p className="approval-decided">
        {approval.status} {approval.action}
      </p>
    );
  }
  const decide = (decision: 'approve' | 'reject') => {
    setBusy(true);
    setError(null);
    const body = decision === 'approve' ? { decision } : { decision, reason: reason.trim() };
    store
      .decide(approval, body)
      .catch((failure: unknown) => setError(failureText(failure)))
      .finally(() => setBusy(false));
  };
  return (
    <section className={compact ? 'pk-card approval-card approval-card--compact' : 'pk-card approval-card'} aria-label={approval.summary}>
      <p className="approval-card__body">{approval.summary}</p>
      <textarea
        rows={1}
        aria-label="Reason for rejecting"
        placeholder="Reason for rejecting (required)"
        value={reason}
        onChange={(event) => setReason(event.target.value)}
      />
      <div className="approval-card__actions">
        <Button variant="primary" size="sm" disabled={busy} onClick={() => decide('approve')}>
          Approve
        </Button>
        <Button variant="danger" size="sm" disabled={busy || reason.trim() === ''} onClick={() => decide('reject')}>
          Reject
        </Button>
      </div>
      {error !== null ? (
        <p className="approval-card__error" role="alert">
          {error}
        </p>
      ) : null}
    </section>
  );
}

export function RaiseBudgetForm({ task }: { task: Task; budget: { limitUsd: null } }) {
  return (
    <p className="raise-budget__text">
      <strong>Paused at its budget.</strong> {(task.stateReason ?? '').replace(/^Budget reached:?\s*/, '')}
    </p>
  );
}
