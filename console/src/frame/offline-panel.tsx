import { Button, EmptyState } from '../look';
import { useNow, usePelkrowStore, useStoreSelector } from '../store';
import { formatCountdown } from './format';
import { insideShell } from './shell';
import { ShellStartPanel } from './shell-start-panel';

const TITLE = 'The Supervisor is not running';

export function OfflinePanel() {
  const store = usePelkrowStore();
  const error = useStoreSelector((state) => state.error);
  const retryAt = useStoreSelector((state) => state.retryAt);
  const now = useNow(1000);
  const retryNow = () => store.retryNow();
  const retryLine =
    retryAt !== null ? <p className="offline__retry muted">Retrying in {formatCountdown(retryAt - now)}…</p> : null;

  return (
    <section className="offline" aria-label="Supervisor offline">
      {insideShell() ? (
        <EmptyState title={TITLE}>
          <ShellStartPanel onRunning={retryNow} details={retryLine}>
            <Button variant="secondary" onClick={retryNow}>
              Retry now
            </Button>
          </ShellStartPanel>
        </EmptyState>
      ) : (
        <EmptyState
          title={TITLE}
          action={
            <Button variant="primary" onClick={retryNow}>
              Retry now
            </Button>
          }
        >
          <p>
            Start it with <code>pelkrow serve</code>, run from a source checkout of Pelkrow.
          </p>
          {error !== null ? <p className="muted">{error}</p> : null}
          {retryLine}
        </EmptyState>
      )}
    </section>
  );
}
