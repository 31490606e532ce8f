// The notice that a saved Claude choice waits for the Supervisor's restart.
import { Button, Spinner } from '../../../look/kit';

export function RestartBanner({
  restarting,
  canRestart,
  busy,
  onRestart,
}: {
  restarting: boolean;
  canRestart: boolean;
  busy: boolean;
  onRestart: () => void;
}) {
  if (restarting) {
    return (
      <div className="claude-settings__banner" role="status">
        <Spinner label="Restarting" /> Restarting the Supervisor to apply the change…{' '}
        <span className="muted">Running tasks pause at a checkpoint and pick up again.</span>
      </div>
    );
  }
  return (
    <div className="claude-settings__banner" role="status">
      <span aria-hidden="true">↻</span> Saved. It applies when the Supervisor restarts.{' '}
      {canRestart ? (
        <Button size="sm" disabled={busy} onClick={onRestart}>
          Restart now
        </Button>
      ) : (
        <span>
          This Supervisor was not started by the app or <code>pelkrow serve</code>: restart it yourself.
        </span>
      )}
    </div>
  );
}
