// Models & routing: the preset, the model of each role, Claude and the endpoints, self-tests,
// and adding a model server.
import { Button } from '../../look/kit';
import { useApi } from '../../shared';
import { readableLoad } from '../../shared/load-problem';
import { useDraft, useNow, useStoreData, useStoreSelector, workKey } from '../../store';
import { claudeModeLabel } from '../settings/claude/claude-model';
import { EndpointList } from './endpoint-list';
import { EndpointSetup } from './endpoint-setup';
import { PresetPipelines } from './preset-pipelines';
import { RolesTable } from './roles-table';
import { SelfTests } from './self-tests';
import { UsageWindowCard } from '../../shared/usage-window-card';
import { OutsideText } from '../../shared/outside-text';

export function ModelsView() {
  const api = useApi();
  const endpoints = useStoreSelector((state) => state.endpoints);
  const windows = useStoreSelector((state) => state.windows);
  const now = useNow(10_000);
  // The form stays open with what it holds until closed: leaving the screen does not close it.
  const [adding, setAdding] = useDraft(workKey('models', 'add', 'open'), false);
  const preset = useStoreSelector((state) => state.preset);
  // The preset is part of the key too: choosing one above changes who does what below.
  const key = `roles:${preset ?? '-'}:${endpoints.map((endpoint) => `${endpoint.name}:${endpoint.health === null ? '-' : String(endpoint.health.ok)}`).join(',')}`;
  const roles = useStoreData(key, (store) =>
    readableLoad(store.roles()),
  );

  return (
    <section className="page" aria-label="Models & routing">
      <header className="view-header">
        <h1>Models &amp; routing</h1>
        <span className="view-header__meta muted">Who does what. Claude can lead any task; local models take whatever they are good at.</span>
        <span className="view-header__spacer" />
        {api !== null ? (
          <Button aria-expanded={adding} onClick={() => setAdding((open) => !open)}>
            {adding ? 'Close' : 'Add a model'}
          </Button>
        ) : null}
      </header>
      {adding && api !== null ? (
        <section className="models__add" aria-label="Add endpoint">
          <EndpointSetup api={api} onAdded={roles.reload} />
        </section>
      ) : null}
      <PresetPipelines />
      <div className="models__body">
        <div>
          {roles.data !== undefined ? <RolesTable roles={roles.data} /> : null}
          {roles.error !== null && roles.data === undefined ? (
            <p className="pipelines__error" role="alert">
              Could not load roles: <OutsideText as="span" text={roles.error} />
            </p>
          ) : null}
        </div>
        <aside className="models__side" aria-label="Claude and endpoints">
          <section className="side-card" aria-label="Claude">
            <div className="side-card__head">
              <span className="side-card__title">Claude</span>
            </div>
            {roles.data !== undefined ? <p className="side-card__meta">Mode: {claudeModeLabel(roles.data.claudeMode)}</p> : null}
            <a className="pk-btn pk-btn--secondary pk-btn--sm" href="#/settings/claude">
              Mode, login and model
            </a>
          </section>
          {windows.map((window) => (
            <UsageWindowCard key={window.endpoint} window={window} now={now} />
          ))}
          <h2 className="section-title">Endpoints</h2>
          <EndpointList />
        </aside>
      </div>
      <div className="pipelines">
        <SelfTests roles={roles.data?.roles ?? []} />
      </div>
    </section>
  );
}
