import { useId } from 'react';
import type { ApiClient } from '../../api';
import { GUEST_CLAUDE_WARNING, type Guest, type GuestInvite } from '../../records';
import { ConfirmDialog, CopyButton, QrCode } from '../../shared';
import { useDraft, useKeyedAction, useUserWork, workKey } from '../../store';
import { isSendEnter } from '../../shared/keys';
import { guestDate } from './guests-model';
import { SafeName, OutsideText, outsideName } from '../../shared';

const NAME_MAX = 64;

const INVITE = workKey('guests', 'invite');

export function InviteDialog({ api, onClose }: { api: ApiClient; onClose: (changed: boolean) => void }) {
  const work = useUserWork();
  const [name, setName] = useDraft(workKey(INVITE, 'name'), '');
  const { busy, error, run } = useKeyedAction(workKey(INVITE, 'make'), 'Make the invite');
  // The invite made is shown until the user is done with it, even if the dialog was closed meanwhile.
  const [invite, setInvite] = useDraft<GuestInvite | null>(workKey(INVITE, 'made'), null);
  const fieldId = useId();
  const done = () => {
    work.clearDrafts(workKey(INVITE, ''));
    onClose(true);
  };

  if (invite !== null) {
    return (
      <ConfirmDialog
        title={outsideName(`Invite for ${invite.guest.name}`)}
        tone="primary"
        confirmLabel="Done"
        onConfirm={done}
        onCancel={done}
        body={<InviteBody invite={invite} />}
      />
    );
  }
  const confirm = () => {
    const trimmed = name.trim();
    if (trimmed === '' || busy) return;
    run(() => api.createGuest({ name: trimmed }), setInvite);
  };
  return (
    <ConfirmDialog
      title="Invite a friend"
      tone="primary"
      confirmLabel="Make the invite"
      busy={busy}
      error={error}
      onConfirm={confirm}
      onCancel={() => onClose(false)}
      body={
        <>
          <p>
            Their tasks run on this machine after yours: in guest hours, or when you have been idle. They get their own
            projects, secrets and quotas, and never see yours.
          </p>
          <label htmlFor={fieldId}>Their name</label>
          <input
            id={fieldId}
            type="text"
            value={name}
            maxLength={NAME_MAX}
            disabled={busy}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (isSendEnter(event)) confirm();
            }}
          />
        </>
      }
    />
  );
}

function InviteBody({ invite }: { invite: GuestInvite }) {
  return (
    <div className="guests__invite">
      <QrCode value={invite.uri} label={outsideName(`Invite QR code for ${invite.guest.name}`)} />
      <p>
        They scan this with the Pelkrow app, or open the link below on their phone. It works once, until{' '}
        {guestDate(invite.expiresAt)}.
      </p>
      <p>
        <code>
          <SafeName text={invite.uri} />
        </code>{' '}
        <CopyButton text={invite.uri} label="Copy link" />
      </p>
      <p className="muted">They will be shown, and must accept before joining:</p>
      <blockquote>
        <OutsideText text={invite.terms} />
      </blockquote>
    </div>
  );
}

export function ReinviteDialog({ name, uri, onClose }: { name: string; uri: string; onClose: () => void }) {
  return (
    <ConfirmDialog
      title={`New invite for ${name}`}
      tone="primary"
      confirmLabel="Done"
      onConfirm={onClose}
      onCancel={onClose}
      body={
        <div className="guests__invite">
          <QrCode value={uri} label={`Invite QR code for ${name}`} />
          <p>
            <code>{uri}</code>
          </p>
        </div>
      }
    />
  );
}

/** Sharing the owner's Claude needs the guest's name typed exactly; stopping needs nothing. */
export function GuestClaudeDialog({ api, guest, onClose }: { api: ApiClient; guest: Guest; onClose: (changed: boolean) => void }) {
  const [typed, setTyped, clearTyped] = useDraft(workKey('guest', guest.id, 'claude', 'confirm'), '');
  const { busy, error, setError, run } = useKeyedAction(workKey('guest', guest.id, 'claude'), 'Share Claude');
  const fieldId = useId();
  const sharing = guest.claude.useOwnerSubscription;
  const send = (body: Parameters<ApiClient['setGuestClaude']>[1]) =>
    run(
      () => api.setGuestClaude(guest.id, body),
      () => {
        clearTyped();
        onClose(true);
      },
    );
  if (sharing) {
    return (
      <ConfirmDialog
        title={outsideName(`Stop sharing your Claude with ${guest.name}?`)}
        tone="primary"
        confirmLabel="Stop sharing"
        busy={busy}
        error={error}
        onConfirm={() => send({ useOwnerSubscription: false })}
        onCancel={() => onClose(false)}
        body={<p>Their Claude steps go back to their own subscription login, if they have one, or to local models only.</p>}
      />
    );
  }
  return (
    <ConfirmDialog
      title={outsideName(`Let ${guest.name} use my Claude subscription`)}
      tone="danger"
      confirmLabel="Share my Claude"
      busy={busy}
      error={error}
      onConfirm={() => {
        if (typed !== guest.name) setError(`Type “${guest.name}” exactly to confirm`);
        else send({ useOwnerSubscription: true, confirmName: typed });
      }}
      onCancel={() => onClose(false)}
      body={
        <>
          <p className="tone-warning">{GUEST_CLAUDE_WARNING}</p>
          <label htmlFor={fieldId}>Type “<SafeName text={guest.name} />” to confirm</label>
          <input id={fieldId} type="text" value={typed} disabled={busy} onChange={(event) => setTyped(event.target.value)} />
        </>
      }
    />
  );
}

/** Revoke or wipe: busy while the call runs, closes on success, keeps the failure in the dialog. */
export function GuestEndDialog({
  api,
  guest,
  kind,
  onClose,
}: {
  api: ApiClient;
  guest: Guest;
  kind: 'revoke' | 'wipe';
  onClose: (changed: boolean) => void;
}) {
  const action = useKeyedAction(workKey('guest', guest.id, kind), kind === 'revoke' ? 'Revoke' : 'Wipe');
  const { busy, error } = action;
  const run = () => action.run(() => (kind === 'revoke' ? api.revokeGuest(guest.id) : api.wipeGuest(guest.id)), () => onClose(true));
  return kind === 'revoke' ? (
    <ConfirmDialog
      title={outsideName(`Revoke ${guest.name}?`)}
      body="Their devices are cut off and their tasks cancelled. Their projects stay until you wipe."
      confirmLabel="Revoke now"
      busy={busy}
      error={error}
      onConfirm={run}
      onCancel={() => onClose(false)}
    />
  ) : (
    <ConfirmDialog
      title={outsideName(`Wipe ${guest.name}?`)}
      body="Revokes them and deletes their projects, secrets and task content for good. The audit log keeps its record."
      confirmLabel="Wipe everything of theirs"
      busy={busy}
      error={error}
      onConfirm={run}
      onCancel={() => onClose(false)}
    />
  );
}
