import { useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import { Spinner } from '../look';
import { getShellStatus, startShellSupervisor } from './shell';
import { ShellStartModel, type ShellControl } from './shell-start-model';

const pageShell: ShellControl = { getStatus: () => getShellStatus(), start: () => startShellSupervisor() };

export interface ShellStartPanelProps {
  onRunning: () => void;
  details?: ReactNode;
  children?: ReactNode;
  shell?: ShellControl;
}

export function ShellStartPanel({ onRunning, details, children, shell = pageShell }: ShellStartPanelProps) {
  const [model] = useState(() => new ShellStartModel(shell, onRunning));
  model.setOnRunning(onRunning);
  useEffect(() => {
    model.mount();
    return () => model.dispose();
  }, [model]);
  const view = useSyncExternalStore(model.subscribe, model.getView, model.getView);

  return (
    <div className="shell-start">
      <p>
        No Supervisor is running for {view.status !== null ? <code>{view.status.home}</code> : 'this Pelkrow home'}. Start one
        here, or run <code>pelkrow serve</code> in a terminal.
      </p>
      {view.starting ? (
        <p className="muted">
          <Spinner label="Starting the Supervisor" /> Starting the Supervisor…
        </p>
      ) : null}
      {view.error !== null ? (
        <p className="muted" role="alert">
          {view.error}
        </p>
      ) : null}
      {details}
      <div className="pk-empty__action">
        <button type="button" className="pk-btn pk-btn--primary" disabled={!view.canStart} onClick={model.startSupervisor}>
          Start Supervisor
        </button>{' '}
        {children}
      </div>
    </div>
  );
}
