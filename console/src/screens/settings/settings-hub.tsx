// The settings hub: a rail of pages in four groups, search over pages and fields, the panels
// of the current page, and one settings form kept across pages.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { Spinner } from '../../look/kit';
import type { SettingsState } from '../../records';
import { searchSettings, settingsPages, useApi, type SettingsPage } from '../../shared';
import { usePelkrowStore, useStoreData, useStoreSelector } from '../../store';
import { readableLoad } from '../../shared/load-problem';
import { AppearancePanel } from './appearance-panel';
import { ClaudeAccessPanel } from './claude/claude-access-panel';
import { ClaudeAccountsPanel } from './claude/claude-accounts-panel';
import { ConfigElsewhere } from './config-elsewhere';
import { ExtensionsPanel } from './extensions/extensions-panel';
import { useAfterRestart } from './claude/wait-for-restart';
import { SettingsForm } from './settings-form';
import { WorkersRoster } from './workers/workers-roster';
import { OutsideText } from '../../shared/outside-text';

export function pageById(id: string | null | undefined): SettingsPage {
  return settingsPages.find((page) => page.id === id) ?? settingsPages.find((page) => page.id === 'claude')!;
}

const GROUPS = ['General', 'Models', 'Agents', 'Connect'] as const;

function PagePanels({ page }: { page: SettingsPage }) {
  const api = useApi();
  const panels: ReactNode[] = [];
  for (const panel of page.panels) {
    if (panel === 'appearance') panels.push(<AppearancePanel key={panel} />);
    if (panel === 'elsewhere') panels.push(<ConfigElsewhere key={panel} />);
    if (api === null) continue;
    if (panel === 'claude') panels.push(<ClaudeAccessPanel key={panel} api={api} />);
    if (panel === 'accounts' && typeof api.getClaudeAccounts === 'function') panels.push(<ClaudeAccountsPanel key={panel} api={api} />);
    if (panel === 'extensions' && typeof api.listExtensions === 'function' && typeof api.listMcpServers === 'function') {
      panels.push(<ExtensionsPanel key={panel} api={api} />);
    }
    if (panel === 'workers' && typeof api.listRoster === 'function' && typeof api.createNamedWorker === 'function') {
      panels.push(<WorkersRoster key={panel} api={api} />);
    }
  }
  return <>{panels}</>;
}

export function SettingsHub({ pageId }: { pageId?: string | null }) {
  // An answer that does not fit the records fails the load with the member at fault named.
  const loaded = useStoreData('settings', (store) =>
    readableLoad(store.settings()),
  );
  const [search, setSearch] = useState('');
  const [latest, setLatest] = useState<SettingsState | null>(null);
  const view = latest ?? loaded.data ?? null;
  const reloadAfterRestart = useReloadAfterRestart(setLatest);
  const page = pageById(pageId);
  const searching = search.trim() !== '';
  const results = searching ? searchSettings(search) : [];
  const clear = () => setSearch('');
  const loadError = loaded.error;

  return (
    <section className="page settings-hub" aria-label="Settings">
      <header className="view-header">
        <h1>Settings</h1>
        <span className="view-header__spacer" />
        <input
          type="search"
          className="settings-hub__search"
          placeholder="Search settings (try: budget, mcp, login)"
          aria-label="Search settings"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
        <a className="pk-btn pk-btn--ghost" href="#/setup">
          Run setup
        </a>
      </header>
      {view?.restartRequired ? (
        <div className="settings-hub__banner" role="status">
          <span aria-hidden="true">↻</span> <strong>Saved. Restart the Supervisor to apply.</strong>{' '}
          <span>Settings marked “changed, applies after restart” take effect on its next start.</span>
        </div>
      ) : null}
      <div className="settings-hub__body">
        <nav className="settings-hub__rail" aria-label="Settings pages">
          {GROUPS.map((group) => (
            <div key={group} className="settings-hub__group">
              <p className="settings-hub__group-label muted">{group}</p>
              {settingsPages
                .filter((entry) => entry.group === group)
                .map((entry) => (
                  <a
                    key={entry.id}
                    className="settings-hub__link"
                    href={`#/settings/${entry.id}`}
                    aria-current={!searching && entry.id === page.id ? 'page' : undefined}
                    onClick={clear}
                  >
                    {entry.label}
                  </a>
                ))}
            </div>
          ))}
        </nav>
        <div className="settings-hub__content">
          {searching ? (
            <div className="settings-hub__results" role="region" aria-label="Search results">
              <p className="muted" aria-live="polite">
                {results.length === 0 ? 'Nothing matches. Try another word.' : `${results.length} ${results.length === 1 ? 'match' : 'matches'}`}
              </p>
              <ul className="line-list">
                {results.map((result) => (
                  <li key={`${result.page.id}\n${result.label}`} className="line-list__item">
                    <a href={`#/settings/${result.page.id}`} onClick={clear}>
                      <span className="line-list__title">{result.label}</span> <span className="line-list__meta">{result.where}</span>
                    </a>
                  </li>
                ))}
              </ul>
            </div>
          ) : (
            <PagePanels page={page} />
          )}
          {view === null && loadError !== null ? (
            <p className="settings__error" role="alert">
              Could not load settings: <OutsideText as="span" text={loadError} />
            </p>
          ) : null}
          {view !== null ? (
            <SettingsForm view={view} sections={searching ? [] : page.sections} onSaved={reloadAfterRestart.saved} />
          ) : loadError === null ? (
            <Spinner label="Loading settings" />
          ) : null}
        </div>
      </div>
    </section>
  );
}

/**
 * Reads the settings again once the Supervisor is back from a restart, so the banner and the
 * "changed, applies after restart" badges follow it: when the event stream reconnects after it
 * was lost, or when a panel's wait for the restart it asked for ends. A save's answer counts as
 * newer than any reload still out.
 */
function useReloadAfterRestart(show: (state: SettingsState) => void) {
  const store = usePelkrowStore();
  const status = useStoreSelector((state) => state.status);
  const round = useRef(0);
  const reload = useCallback(() => {
    const mine = ++round.current;
    store.settings().then(
      (answer) => {
        if (mine === round.current) show(answer);
      },
      () => undefined,
    );
  }, [store, show]);
  const connection = useRef<{ seenOnline: boolean; lost: boolean }>({ seenOnline: false, lost: false });
  useEffect(() => {
    const seen = connection.current;
    if (status !== 'online') {
      seen.lost = seen.seenOnline;
      return;
    }
    if (seen.lost) reload();
    seen.seenOnline = true;
    seen.lost = false;
  }, [status, reload]);
  useAfterRestart(reload);
  const saved = useCallback(
    (answer: SettingsState) => {
      round.current++;
      show(answer);
    },
    [show],
  );
  return { saved };
}
