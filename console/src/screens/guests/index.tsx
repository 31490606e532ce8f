import { useCallback, useEffect, useState } from 'react';
import type { ApiClient } from '../../api';
import type { Guest } from '../../records';
import { Button, EmptyState, Spinner } from '../../look';
import { ErrorLine, failureText, useGuestApi, usePoll } from '../../shared';
import { GuestCard, type GuestCall, type GuestDialog } from './guest-card';
import { GuestClaudeDialog, GuestEndDialog, InviteDialog, ReinviteDialog } from './guest-dialogs';
import { GUESTS_POLL_MS, sharingLine } from './guests-model';
import { OutsideText } from '../../shared';

export default function GuestsScreen() {
  return <GuestsView />;
}

export function GuestsView() {
  const api = useGuestApi();
  if (api === null) {
    return (
      <section className="page guests" aria-label="Guests">
        <EmptyState title="Guests are not available">This client cannot manage guests.</EmptyState>
      </section>
    );
  }
  return <GuestsPage api={api} />;
}

function GuestsPage({ api }: { api: ApiClient }) {
  const load = useCallback(() => api.listGuests(), [api]);
  const list = usePoll(load, GUESTS_POLL_MS);
  const [actionError, setActionError] = useState<string | null>(null);
  const [dialog, setDialog] = useState<GuestDialog | null>(null);
  const [inviting, setInviting] = useState<string | null>(null);
  const sharing = list.data?.sharing;
  // A later answer that loads shows the page as it is now: an older action's error goes.
  useEffect(() => {
    if (list.data !== undefined) setActionError(null);
  }, [list.data]);
  const error = actionError ?? list.error;

  const act = (run: () => Promise<unknown>, after?: (answer: unknown) => void) => {
    setActionError(null);
    run().then(
      (answer) => {
        list.reload();
        after?.(answer);
      },
      (failure: unknown) => setActionError(failureText(failure)),
    );
  };
  const onAction = (guest: Guest) => (call: GuestCall) => {
    if (call === 'pause') act(() => api.pauseGuest(guest.id));
    else if (call === 'resume') act(() => api.resumeGuest(guest.id));
    else if (inviting === null) {
      setActionError(null);
      setInviting(guest.id);
      api.inviteGuest(guest.id).then(
        (invite) => {
          setInviting(null);
          setDialog({ kind: 'reinvite', guest, uri: invite.uri });
        },
        (failure: unknown) => {
          setInviting(null);
          setActionError(failureText(failure));
        },
      );
    }
  };
  const closeDialog = (changed: boolean) => {
    setDialog(null);
    if (changed) list.reload();
  };

  return (
    <section className="page guests" aria-label="Guests">
      <header className="view-header">
        <h1>Guests</h1>
        <span className="view-header__spacer" />
        {sharing !== undefined ? (
          sharing.busy ? (
            <Button variant="primary" aria-pressed="true" onClick={() => act(() => api.setBusy({ busy: false }))}>
              Busy: no guest work
            </Button>
          ) : (
            <Button aria-pressed="false" onClick={() => act(() => api.setBusy({ busy: true }))}>
              I’m busy
            </Button>
          )
        ) : null}
        <Button variant="primary" onClick={() => setDialog({ kind: 'invite' })}>
          Invite a friend
        </Button>
      </header>
      <ErrorLine message={error} className="guests__error" />
      {sharing !== undefined ? <OutsideText className="guests__sharing" text={sharingLine(sharing)} /> : null}
      {list.data === undefined ? (
        error === null ? <Spinner label="Loading guests" /> : null
      ) : list.data.guests.length === 0 ? (
        <EmptyState title="No guests yet">
          Invite a friend: their tasks wait behind yours and run off-hours or when you are idle.
        </EmptyState>
      ) : (
        <ul className="guests__list" aria-label="Guests">
          {list.data.guests.map((guest) => (
            <GuestCard key={guest.id} guest={guest} inviting={inviting === guest.id} onAction={onAction(guest)} onDialog={setDialog} />
          ))}
        </ul>
      )}
      {dialog?.kind === 'invite' ? <InviteDialog api={api} onClose={closeDialog} /> : null}
      {dialog?.kind === 'reinvite' ? (
        <ReinviteDialog name={dialog.guest.name} uri={dialog.uri} onClose={() => closeDialog(false)} />
      ) : null}
      {dialog?.kind === 'claude' ? <GuestClaudeDialog api={api} guest={dialog.guest} onClose={closeDialog} /> : null}
      {dialog?.kind === 'revoke' || dialog?.kind === 'wipe' ? (
        <GuestEndDialog api={api} guest={dialog.guest} kind={dialog.kind} onClose={closeDialog} />
      ) : null}
    </section>
  );
}
