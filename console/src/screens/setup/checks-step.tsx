import type { ApiClient } from '../../api';
import type { SystemCheck, SystemChecks, Wsl2Enable } from '../../records';
import { Badge, Button, Spinner, SrOnly } from '../../look';
import { useDraft, useKeyedAction, workKey } from '../../store';
import { checkStyles, checksLine, imageCheckIds } from './setup-model';
import { OutsideText, SafeName, useLoader } from '../../shared';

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

const WSL2 = workKey('setup', 'wsl2', 'enable');

export function Wsl2Enabler({ api }: { api: ApiClient }) {
  // The prompt outlives the step's view: its answer and failure are shown when it comes back.
  const { busy, error, run } = useKeyedAction(WSL2, 'Enable WSL2');
  const [answer, setAnswer] = useDraft<Wsl2Enable | null>(workKey(WSL2, 'answer'), null);
  const enable = () => {
    run(() => api.enableWsl2(), setAnswer);
  };
  return (
    <div className="setup__intro">
      <p>
        Docker Desktop and Podman Desktop run on WSL2, which is not enabled on this PC. Pelkrow can turn it on: Windows asks
        once for administrator permission, then runs <code>wsl --install --no-distribution</code> in its own window. It
        enables WSL2 and the Virtual Machine Platform and installs no Linux distribution. Restart Windows when it finishes,
        then install Docker Desktop or Podman Desktop.
      </p>
      <Button disabled={busy || answer?.started === true} onClick={enable}>
        {busy ? 'Waiting for the administrator prompt…' : 'Enable WSL2…'}
      </Button>
      {answer !== null && !busy && error === null ? (
        <p role="status" className={answer.started ? undefined : 'tone-danger'}>
          <OutsideText as="span" text={answer.detail} />
        </p>
      ) : null}
      {error !== null ? (
        <p role="alert" className="tone-danger">
          Could not start it: <OutsideText as="span" text={error} />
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
            Could not run the checks: <OutsideText as="span" text={loaded.error} />
          </p>
        ) : (
          <Spinner label="Running the checks" />
        )
      ) : (
        <>
          {loaded.error !== null ? (
            <p role="alert" className="tone-danger">
              Could not run the checks: <OutsideText as="span" text={loaded.error} />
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
