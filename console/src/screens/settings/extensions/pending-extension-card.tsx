// An install or update that waits for the user's approval of what it asks for.
import { Badge, Button } from '../../../look/kit';
import type { PendingExtension } from '../../../records';
import { contributesLine, pendingTitle, permissionLines } from './extension-model';
import { SafeName, OutsideText } from '../../../shared';
import { outsideName } from '../../../shared';

export function PendingExtensionCard({
  pending,
  busy,
  decided,
  onApprove,
  onReject,
}: {
  pending: PendingExtension;
  busy: boolean;
  /** What the user decided, once the Supervisor took it: the card offers nothing more. */
  decided: 'approved' | 'rejected' | null;
  onApprove: () => void;
  onReject: () => void;
}) {
  const update = pending.replaces !== null;
  const title = pendingTitle(pending);
  return (
    <article className="ext-pending" aria-label={outsideName(title)}>
      <p className="ext-pending__title">
        <SafeName text={title} /> <Badge tone="warning">Waiting for you</Badge>
      </p>
      {pending.description !== null ? <OutsideText text={pending.description} /> : null}
      <p className="ext-pending__meta muted">
        From <SafeName text={pending.resolved} /> · adds {contributesLine(pending.contributes)}
      </p>
      <p>{update ? 'Asks for more than you approved before:' : 'It may:'}</p>
      <ul className="ext-permissions">
        {permissionLines(update ? pending.added : pending.requested).map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ul>
      {pending.report.length > 0 ? <p className="tone-warning">Not mapped: {pending.report.join('; ')}</p> : null}
      <div className="ext-pending__actions">
        <Button variant="primary" disabled={busy || decided !== null} onClick={onApprove}>
          Approve and install
        </Button>
        <Button disabled={busy || decided !== null} onClick={onReject}>
          Reject
        </Button>
        {decided !== null ? (
          <span className="muted" role="status">
            {decided === 'approved' ? 'Approved.' : 'Rejected.'}
          </span>
        ) : null}
      </div>
    </article>
  );
}
