import { useCallback } from 'react';
import type { RouteScreenProps } from '../../frame/screen-props';
import type { Build, Deployment } from '../../records';
import { Badge, Button, EmptyState, Mascot, Spinner } from '../../look';
import { usePelkrowStore } from '../../store';
import { MetaRow, usePoll } from '../../shared';
import {
  SHIP_POLL_MS,
  approvalModeLabels,
  buildSource,
  buildTrustText,
  deploymentLine,
  deploysForYouFirst,
  digestHead,
  fileSize,
  healthLine,
  shipStateLabels,
  shipTime,
  shortSha,
} from './ship-model';
import { SafeName, OutsideText } from '../../shared';

function DeploymentItem({ deployment, openTask }: { deployment: Deployment; openTask: (id: string) => void }) {
  const state = shipStateLabels[deployment.state];
  const health = healthLine(deployment);
  return (
    <li className="ship__item">
      <div className="ship__heading">
        <button type="button" className="link-button ship__title" onClick={() => openTask(deployment.taskId)}>
          {deployment.kind === 'rollback' ? 'Roll back' : 'Deploy'} <SafeName text={deployment.repo} /> → <SafeName text={deployment.environment} />{' '}
          <code>{shortSha(deployment.commit)}</code>
        </button>
        <Badge tone={state.tone}>{state.label}</Badge>
        {deployment.highRisk ? <Badge tone="danger">high risk</Badge> : null}
      </div>
      <p className="ship__meta">
        <SafeName text={deploymentLine(deployment)} />
      </p>
      {health !== null ? <OutsideText className={`ship__meta tone-${health.tone}`} text={health.text} /> : null}
    </li>
  );
}

function BuildItem({ build, openTask }: { build: Build; openTask: (id: string) => void }) {
  const state = shipStateLabels[build.state];
  return (
    <li className="ship__item">
      <div className="ship__heading">
        <button type="button" className="link-button ship__title" onClick={() => openTask(build.taskId)}>
          <SafeName text={build.repo} /> <SafeName text={buildSource(build)} /> <code>{shortSha(build.commit)}</code>
        </button>
        <Badge tone={state.tone}>{state.label}</Badge>
      </div>
      <p className="ship__meta">
        <SafeName text={buildTrustText(build)} /> · {shipTime(build.createdAt)}
      </p>
      {build.targets.map((target) => (
        <div key={target.target} className="ship__meta">
          <strong>
            <SafeName text={target.target} />
          </strong>{' '}
          {target.state}
          {target.host !== null ? (
            <>
              {' '}
              on <SafeName text={target.host} />
            </>
          ) : null}
          {target.files.map((file) => (
            <div key={file.artifactId} className="ship__file">
              <SafeName text={file.name} /> · {fileSize(file.size)} · <code title={file.sha256}>{digestHead(file.sha256)}</code>
            </div>
          ))}
          {target.error !== null ? <OutsideText className="ship__error tone-danger" text={target.error} /> : null}
        </div>
      ))}
    </li>
  );
}

export default function ShipView({ openTask }: RouteScreenProps) {
  const store = usePelkrowStore();
  const load = useCallback(() => store.ship(), [store]);
  const { data, error, reload } = usePoll(load, SHIP_POLL_MS);
  return (
    <section className="page ship" aria-label="Builds and deploys">
      <header className="view-header ship__head">
        <h1>Builds &amp; deploys</h1>
      </header>
      {data === undefined ? (
        error !== null ? (
          <p className="ship__error tone-danger" role="alert">
            Could not load builds and deploys: <OutsideText as="span" text={error} /> <Button size="sm" onClick={reload}>Try again</Button>
          </p>
        ) : (
          <Spinner label="Loading builds and deploys" />
        )
      ) : (
        <>
          <section className="ship__section" aria-label="Environments">
            <h2 className="section-title">Environments</h2>
            {data.environments.length === 0 ? (
              <p className="muted">
                No deploy environments. Add <code>[[repos.deploy]]</code> to a repo in config.toml (a name, and a command or a
                GitHub Actions workflow).
              </p>
            ) : (
              <ul className="ship__list">
                {data.environments.map((env) => (
                  <li key={`${env.repo}\n${env.name}`} className="ship__item">
                    <div className="ship__heading">
                      <strong>
                        <SafeName text={`${env.repo}/${env.name}`} />
                      </strong>
                      {env.highRisk ? <Badge tone="danger">high risk</Badge> : null}
                    </div>
                    <MetaRow className="ship__meta">
                      <span>{env.method === 'command' ? 'command in a sandbox' : 'GitHub Actions'}</span>
                      <span>{approvalModeLabels[env.approval]}</span>
                      <span>now {shortSha(env.current)}</span>
                    </MetaRow>
                  </li>
                ))}
              </ul>
            )}
          </section>
          <section className="ship__section" aria-label="Deploys">
            <h2 className="section-title">Deploys</h2>
            {data.deployments.length === 0 ? (
              <p className="muted">
                No deploys yet. Start one with <code>pelkrow deploy &lt;repo&gt; &lt;env&gt;</code>.
              </p>
            ) : (
              <ul className="ship__list">
                {deploysForYouFirst(data.deployments).map((d) => (
                  <DeploymentItem key={d.id} deployment={d} openTask={openTask} />
                ))}
              </ul>
            )}
          </section>
          <section className="ship__section" aria-label="Builds">
            <h2 className="section-title">Builds</h2>
            {data.builds.length === 0 ? (
              <EmptyState title="No builds yet" art={<Mascot mood="idle" size={48} />}>
                Build installers on your build farm with <code>pelkrow builds new &lt;repo&gt;</code>. Commits nobody approved wait
                for your approval first.
              </EmptyState>
            ) : (
              <ul className="ship__list">
                {data.builds.map((b) => (
                  <BuildItem key={b.id} build={b} openTask={openTask} />
                ))}
              </ul>
            )}
          </section>
        </>
      )}
    </section>
  );
}
