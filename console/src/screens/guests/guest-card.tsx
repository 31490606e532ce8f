import type { Guest } from '../../records';
import { Badge, Button, Meter } from '../../look';
import { claudeText, deviceCount, diskText, guestActions, guestStateLabels, guestStateTones, queueText, quotaLines } from './guests-model';
import { approvalActionLabel } from '../approvals';
import { MetaRow } from '../../shared';
import { SafeName, OutsideText, outsideName } from '../../shared';

export type GuestDialog =
  | { kind: 'invite' }
  | { kind: 'reinvite'; guest: Guest; uri: string }
  | { kind: 'claude'; guest: Guest }
  | { kind: 'revoke'; guest: Guest }
  | { kind: 'wipe'; guest: Guest };

export type GuestCall = 'pause' | 'resume' | 'invite';

export function GuestCard({
  guest,
  inviting = false,
  onAction,
  onDialog,
}: {
  guest: Guest;
  /** A new invite for this guest is being made. */
  inviting?: boolean;
  onAction: (call: GuestCall) => void;
  onDialog: (dialog: GuestDialog) => void;
}) {
  const disk = diskText(guest.quotas);
  const scope = guest.approverScope;
  return (
    <li className="guests__row" aria-label={outsideName(guest.name)}>
      <div className="guests__name">
        <strong>
          <SafeName text={guest.name} />
        </strong>
        <MetaRow
          lead={
            <>
              <Badge tone={guestStateTones[guest.state]}>{guestStateLabels[guest.state]}</Badge>
              {guest.role === 'approver' ? <Badge>Approver</Badge> : null}
              {guest.wipedAt !== null ? <Badge tone="danger">Wiped</Badge> : null}
            </>
          }
        >
          <span>{deviceCount(guest.devices)}</span>
        </MetaRow>
      </div>
      {guest.role === 'guest' ? (
        <>
          <dl className="facts">
            {quotaLines(guest).map((line) => (
              <div className="facts__item" key={line.label}>
                <dt>{line.label}</dt>
                <dd>
                  {line.text}
                  {line.fraction !== null ? <Meter value={line.fraction} label={line.label} /> : null}
                </dd>
              </div>
            ))}
            <div className="facts__item">
              <dt>Queue</dt>
              <dd>{queueText(guest)}</dd>
            </div>
          </dl>
          <MetaRow className="guests__meta">
            {guest.queue.reason !== null ? <OutsideText as="span" text={guest.queue.reason} /> : null}
            {disk !== null ? <span>{disk}</span> : null}
            <span>{claudeText(guest.claude.mode)}</span>
          </MetaRow>
        </>
      ) : null}
      {guest.role === 'approver' && scope !== null ? (
        <p className="guests__meta">
          Decides {scope.actions.map(approvalActionLabel).join(', ')} on {scope.repos.join(', ')}
        </p>
      ) : null}
      <div className="guests__actions">
        {guestActions(guest).map((action) => {
          switch (action) {
            case 'pause':
              return <Button key={action} size="sm" onClick={() => onAction('pause')}>Pause</Button>;
            case 'resume':
              return <Button key={action} size="sm" onClick={() => onAction('resume')}>Resume</Button>;
            case 'invite':
              return <Button key={action} size="sm" variant="ghost" disabled={inviting} onClick={() => onAction('invite')}>{inviting ? 'Making the invite…' : 'New invite'}</Button>;
            case 'claude':
              return (
                <Button key={action} size="sm" variant="ghost" onClick={() => onDialog({ kind: 'claude', guest })}>
                  {guest.claude.useOwnerSubscription ? 'Stop sharing Claude' : 'Share my Claude…'}
                </Button>
              );
            case 'revoke':
              return <Button key={action} size="sm" variant="danger" onClick={() => onDialog({ kind: 'revoke', guest })}>Revoke</Button>;
            case 'wipe':
              return <Button key={action} size="sm" variant="danger" onClick={() => onDialog({ kind: 'wipe', guest })}>Wipe</Button>;
          }
        })}
      </div>
    </li>
  );
}
