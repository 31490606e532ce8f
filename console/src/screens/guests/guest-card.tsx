import type { Guest } from '../../records';
import { Badge, Button, Meter } from '../../look';
import { claudeText, deviceCount, diskText, guestActions, guestStateTones, queueText, quotaLines } from './guests-model';

export type GuestDialog =
  | { kind: 'invite' }
  | { kind: 'reinvite'; guest: Guest; uri: string }
  | { kind: 'claude'; guest: Guest }
  | { kind: 'revoke'; guest: Guest }
  | { kind: 'wipe'; guest: Guest };

export type GuestCall = 'pause' | 'resume' | 'invite';

export function GuestCard({
  guest,
  onAction,
  onDialog,
}: {
  guest: Guest;
  onAction: (call: GuestCall) => void;
  onDialog: (dialog: GuestDialog) => void;
}) {
  const disk = diskText(guest.quotas);
  const scope = guest.approverScope;
  return (
    <li className="guests__row" aria-label={guest.name}>
      <div className="guests__name">
        <strong>{guest.name}</strong> <Badge tone={guestStateTones[guest.state]}>{guest.state}</Badge>
        {guest.role === 'approver' ? <Badge>approver</Badge> : null}
        {guest.wipedAt !== null ? <Badge tone="danger">wiped</Badge> : null}
        <span className="muted">{deviceCount(guest.devices)}</span>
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
          {guest.queue.reason !== null ? <p className="guests__meta muted">{guest.queue.reason}</p> : null}
          {disk !== null ? <p className="guests__meta">{disk}</p> : null}
          <p className="guests__meta">{claudeText(guest.claude.mode)}</p>
        </>
      ) : null}
      {guest.role === 'approver' && scope !== null ? (
        <p className="guests__meta">
          Decides {scope.actions.join(', ')} on {scope.repos.join(', ')}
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
              return <Button key={action} size="sm" variant="ghost" onClick={() => onAction('invite')}>New invite</Button>;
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
