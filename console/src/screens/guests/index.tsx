import { useCallback, useState } from 'react';
import type { ApiClient } from '../../api';
import { Button, EmptyState, Spinner } from '../../look';
import { ErrorLine, useGuestApi, usePoll } from '../../shared';
import { useKeyedAction, useStoreSelector, workKey } from '../../store';
import { GuestCard, type GuestDialog } from './guest-card';
import { GuestClaudeDialog, GuestEndDialog, InviteDialog, ReinviteDialog } from './guest-dialogs';
import { GUESTS_POLL_MS, sharingLine } from './guests-model';
import { OutsideText } from '../../shared';
import { useReloadOnChange } from '../../shared/use-reload-on-change';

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
  // A guest changed elsewhere (or by one of the actions here) shows without waiting for the poll.
  const version = useStoreSelector((state) => state.guestsVersion);
  const { reload } = list;
  useReloadOnChange(version, reload);
  const busyToggle = useKeyedAction(workKey('guests', 'busy'), 'I’m busy');
  const [dialog, setDialog] = useState<GuestDialog | null>(null);
  const sharing = list.data?.sharing;
  const error = busyToggle.error ?? list.error;
  const toggleBusy = (busy: boolean) =>
    busyToggle.run(async () => {
      await api.setBusy({ busy });
      await reload();
    });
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
            <Button variant="primary" aria-pressed="true" disabled={busyToggle.busy} onClick={() => toggleBusy(false)}>
              Busy: no guest work
            </Button>
          ) : (
            <Button aria-pressed="false" disabled={busyToggle.busy} onClick={() => toggleBusy(true)}>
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
            <GuestCard key={guest.id} api={api} guest={guest} onChanged={reload} onDialog={setDialog} />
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
