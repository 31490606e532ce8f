import { useState } from 'react';
import type { ApiClient } from '../../api';
import type { SystemCheck, SystemChecks, Wsl2Enable } from '../../records';
import { Badge, Button, Spinner, SrOnly } from '../../look';
import { failureText, useLoader } from '../../shared';
import { checkStyles, checksLine, imageCheckIds } from './setup-model';
import { SafeName, OutsideText } from '../../shared';

export function ChecksList({ checks, label }: { checks: readonly SystemCheck[]; label: string }) {
  return (
    <ul className="checks" aria-label={label}>
      {checks.map((check) => {
        const style = checkStyles[check.status];
        return (
          <li key={check.id} className={`check check--${check.status}`}>
            <span className="check__mark" aria-hidden="true">
              {style.mark}
            </span>
            <div>
              <p className="check__title">
                <SafeName text={check.title} /> <Badge tone={style.tone}>{style.label}</Badge>
              </p>
              <OutsideText className="check__detail" text={check.detail} />
              {check.fix !== null && check.status !== 'ok' ? (
                <p className="check__fix">
                  <SrOnly>How to fix: </SrOnly>
                  <OutsideText as="span" text={check.fix} />
                </p>
              ) : null}
            </div>
          </li>
        );
      })}
    </ul>
  );
}

type WslState = { kind: 'idle' } | { kind: 'running' } | { kind: 'done'; answer: Wsl2Enable } | { kind: 'error'; message: string };

export function Wsl2Enabler({ api }: { api: ApiClient }) {
  const [state, setState] = useState<WslState>({ kind: 'idle' });
  const enable = () => {
    setState({ kind: 'running' });
    api.enableWsl2().then(
      (answer) => setState({ kind: 'done', answer }),
      (failure: unknown) => setState({ kind: 'error', message: failureText(failure) }),
    );
  };
  return (
    <div className="setup__intro">
      <p>
        Docker Desktop and Podman Desktop run on WSL2, which is not enabled on this PC. Pelkrow can turn it on: Windows asks
        once for administrator permission, then runs <code>wsl --install --no-distribution</code> in its own window. It
        enables WSL2 and the Virtual Machine Platform and installs no Linux distribution. Restart Windows when it finishes,
        then install Docker Desktop or Podman Desktop.
      </p>
      <Button disabled={state.kind === 'running' || (state.kind === 'done' && state.answer.started)} onClick={enable}>
        {state.kind === 'running' ? 'Waiting for the administrator prompt…' : 'Enable WSL2…'}
      </Button>
      {state.kind === 'done' ? (
        <p role="status" className={state.answer.started ? undefined : 'tone-danger'}>
          <OutsideText as="span" text={state.answer.detail} />
        </p>
      ) : null}
      {state.kind === 'error' ? (
        <p role="alert" className="tone-danger">
          Could not start it: {state.message}
        </p>
      ) : null}
    </div>
  );
}

/** The system checks, or only the image checks; "Continue" once an answer is in. */
export function ChecksStep({ api, images, onContinue }: { api: ApiClient; images: boolean; onContinue: () => void }) {
  const loaded = useLoader<SystemChecks>(() => api.systemChecks());
  const all = loaded.data?.checks;
  const checks = all === undefined ? undefined : images ? all.filter((c) => imageCheckIds.includes(c.id)) : all;
  const offersWsl = !images && typeof api.enableWsl2 === 'function' && (all ?? []).some((c) => c.action === 'enable_wsl2');
  return (
    <div className="setup__step-body">
      {checks === undefined ? (
        loaded.error !== null ? (
          <p role="alert" className="tone-danger">
            Could not run the checks: {loaded.error}
          </p>
        ) : (
          <Spinner label="Running the checks" />
        )
      ) : (
        <>
          {loaded.error !== null ? (
            <p role="alert" className="tone-danger">
              Could not run the checks: {loaded.error}
            </p>
          ) : null}
          <p className="setup__count" role="status">
            {checksLine(checks)}
          </p>
          <ChecksList checks={checks} label={images ? 'Image checks' : 'System checks'} />
          {offersWsl ? <Wsl2Enabler api={api} /> : null}
        </>
      )}
      {images ? (
        <>
          <p>Release builds download and verify the images. From a Pelkrow checkout, build them with:</p>
          <pre>
            <code>npm run image:build</code>
          </pre>
          <p className="muted">
            On a Mac without Docker or Podman, <code>npm run vm:build</code> builds Pelkrow’s own VM, which loads the images when it
            starts.
          </p>
        </>
      ) : null}
      <div className="setup__footer">
        <Button disabled={loaded.loading} onClick={loaded.reload}>
          {loaded.loading ? 'Checking…' : 'Check again'}
        </Button>
        <Button variant="primary" disabled={checks === undefined} onClick={onContinue}>
          Continue
        </Button>
      </div>
    </div>
  );
}
