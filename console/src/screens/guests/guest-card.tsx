import type { ApiClient } from '../../api';
import type { Guest } from '../../records';
import { Badge, Button, Meter } from '../../look';
import { useKeyedAction, workKey } from '../../store';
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

export function GuestCard({
  api,
  guest,
  onChanged,
  onDialog,
}: {
  api: ApiClient;
  guest: Guest;
  /** A call went through: the list reads again (settles once it has). */
  onChanged: () => Promise<void>;
  onDialog: (dialog: GuestDialog) => void;
}) {
  // Pause and Resume share one key: one request per guest at a time, however fast the clicks.
  // Its failure stays on the card until the next action on this guest or a dismiss, polls or not.
  const control = useKeyedAction(workKey('guest', guest.id, 'control'), guest.name);
  const invite = useKeyedAction(workKey('guest', guest.id, 'invite'), `New invite for ${guest.name}`);
  const act = (call: 'pause' | 'resume') => {
    invite.setError(null);
    // Busy until the list shows the change: a click meanwhile would act on the old state.
    control.run(async () => {
      await (call === 'pause' ? api.pauseGuest(guest.id) : api.resumeGuest(guest.id));
      await onChanged();
    });
  };
  const newInvite = () => {
    control.setError(null);
    invite.run(
      () => api.inviteGuest(guest.id),
      (made) => onDialog({ kind: 'reinvite', guest, uri: made.uri }),
    );
  };
  const failure = control.error ?? invite.error;
  const dismiss = () => {
    control.setError(null);
    invite.setError(null);
  };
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
      {failure !== null ? (
        <p className="guests__error tone-danger" role="alert">
          <OutsideText as="span" text={failure} />{' '}
          <Button size="sm" variant="ghost" onClick={dismiss}>
            Dismiss
          </Button>
        </p>
      ) : null}
      <div className="guests__actions">
        {guestActions(guest).map((action) => {
          switch (action) {
            case 'pause':
              return <Button key={action} size="sm" disabled={control.busy} onClick={() => act('pause')}>{control.busy ? 'Pausing…' : 'Pause'}</Button>;
            case 'resume':
              return <Button key={action} size="sm" disabled={control.busy} onClick={() => act('resume')}>{control.busy ? 'Resuming…' : 'Resume'}</Button>;
            case 'invite':
              return <Button key={action} size="sm" variant="ghost" disabled={invite.busy} onClick={newInvite}>{invite.busy ? 'Making the invite…' : 'New invite'}</Button>;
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
