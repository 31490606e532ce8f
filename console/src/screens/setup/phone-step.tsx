import { useCallback, useRef, useState } from 'react';
import type { ApiClient } from '../../api';
import type { Device, Pairing } from '../../records';
import { Badge, Button, EmptyState } from '../../look';
import { ErrorLine, QrCode, usePoll } from '../../shared';
import { useKeyedAction, workKey } from '../../store';
import { PAIRING_POLL_MS, newPairedDevice } from './setup-model';
import { formatWhen } from '../../frame/format';
import { SafeName } from '../../shared';

export function PhonePairingStep({ api, onContinue }: { api: ApiClient; onContinue: () => void }) {
  const [pairing, setPairing] = useState<Pairing | null>(null);
  const { busy, error, run } = useKeyedAction(workKey('setup', 'phone', 'pair'), 'Show the pairing code');
  const [paired, setPaired] = useState<Device | null>(null);
  // The devices there before: the ids of the first answer, kept across new codes.
  const known = useRef<Set<string> | null>(null);
  const watching = pairing !== null && paired === null && typeof api.listDevices === 'function';
  const load = useCallback(async () => {
    const { devices } = await api.listDevices();
    const live = devices.filter((d) => d.revokedAt === null);
    if (known.current === null) {
      known.current = new Set(live.map((d) => d.id));
      return;
    }
    const found = newPairedDevice(known.current, live);
    if (found !== undefined) setPaired(found);
  }, [api]);
  // Failures of the watch are not shown: the next question may well succeed.
  usePoll(watching ? load : null, PAIRING_POLL_MS);

  if (typeof api.createPairing !== 'function') {
    return (
      <EmptyState title="Phone pairing is coming soon">
        The phone app pairs with a QR code once the relay is available. Skip this step for now.
      </EmptyState>
    );
  }
  const show = () => run(() => api.createPairing(), setPairing);
  return (
    <div className="setup__step-body">
      <p>
        Install the Pelkrow app on your phone, open it and scan this code. The code works once and for ten minutes; approvals
        from the phone are signed by a key that never leaves it.
      </p>
      {pairing === null ? (
        <Button disabled={busy} onClick={show}>
          {busy ? 'Making a code…' : 'Show the pairing code'}
        </Button>
      ) : (
        <div className="guests__invite">
          <QrCode value={pairing.uri} label="Pairing QR code for the Pelkrow phone app" />
          <p>
            Expires at {formatWhen(pairing.expiresAt)}.{' '}
            <Button size="sm" disabled={busy} onClick={show}>
              New code
            </Button>
          </p>
        </div>
      )}
      {paired !== null ? (
        <p role="status">
          <Badge tone="success">Paired</Badge> with{' '}
          <strong>
            <SafeName text={paired.name} />
          </strong>
          .
        </p>
      ) : null}
      <ErrorLine message={error} />
      {pairing !== null ? (
        <div className="setup__footer">
          <Button variant="primary" onClick={onContinue}>
            {paired !== null ? 'Continue' : 'Done, it is paired'}
          </Button>
        </div>
      ) : null}
    </div>
  );
}
