// The extensions panel: installs waiting for approval, the installed extensions, installing
// new ones and the MCP servers. Every action goes through one guard and reloads the list; the
// list reads again on every `extension.changed`, so a change made elsewhere shows too.
import { useEffect, useState, type KeyboardEvent } from 'react';
import type { ApiClient } from '../../../api';
import { Button, Spinner } from '../../../look/kit';
import { ErrorLine, useLoader } from '../../../shared';
import { useDraft, useKeyedAction, useStoreSelector, workKey } from '../../../store';
import { AddExtension } from './add-extension';
import { ExtensionRow } from './extension-row';
import { McpServersList } from './mcp-servers-list';
import { PendingExtensionCard } from './pending-extension-card';
import { useReloadOnChange } from '../../../shared/use-reload-on-change';
import { OutsideText } from '../../../shared/outside-text';

type Tab = 'installed' | 'add' | 'mcp';
const TABS: readonly Tab[] = ['installed', 'add', 'mcp'];

const EXTENSIONS_ACT = workKey('settings', 'extensions', 'act');
/** Pending installs the user approved or rejected: never offered again, whatever the list says. */
const DECIDED = workKey('settings', 'extensions', 'decided');
type Decided = Readonly<Record<string, 'approved' | 'rejected'>>;
const NONE_DECIDED: Decided = {};

export function ExtensionsPanel({ api }: { api: ApiClient }) {
  const list = useLoader(() => api.listExtensions());
  const action = useKeyedAction(EXTENSIONS_ACT, 'Extensions');
  const [decided, setDecided] = useDraft(DECIDED, NONE_DECIDED);
  const [tab, setTab] = useState<Tab>('installed');
  const version = useStoreSelector((state) => state.extensionsVersion);
  useReloadOnChange(version, list.reload);

  // A decision is forgotten once a list that no longer holds its card is in.
  const listed = list.data?.pending;
  useEffect(() => {
    if (listed === undefined) return;
    setDecided((current) => {
      const kept = Object.entries(current).filter(([id]) => listed.some((entry) => entry.id === id));
      return kept.length === Object.keys(current).length ? current : Object.fromEntries(kept);
    });
  }, [listed, setDecided]);

  // Actions stay locked until the list reloaded after the last one is in: until then a pending
  // card or a notifier button would still offer what was just done.
  const act = (work: () => Promise<unknown>, done?: () => void): boolean => {
    if (list.loading) return false;
    return action.run(work, () => {
      list.reload();
      done?.();
    });
  };
  const decide = (id: string, outcome: 'approved' | 'rejected', work: () => Promise<unknown>) =>
    act(work, () => setDecided((current) => ({ ...current, [id]: outcome })));

  if (list.data === undefined) {
    return (
      <section className="claude-settings" aria-label="Extensions">
        <h2>Extensions</h2>
        {list.error !== null ? (
          <p className="claude-settings__error" role="alert">
            Could not read the extensions: <OutsideText as="span" text={list.error} />
          </p>
        ) : (
          <Spinner label="Reading the extensions" />
        )}
      </section>
    );
  }
  const { extensions, pending } = list.data;
  const error = action.error;
  const labels: Record<Tab, string> = { installed: `Installed (${extensions.length})`, add: 'Add', mcp: 'MCP servers' };
  const onTabKey = (event: KeyboardEvent) => {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (step !== 0) setTab(TABS[(TABS.indexOf(tab) + step + TABS.length) % TABS.length]);
  };
  const locked = action.busy || list.loading;

  return (
    <section className="claude-settings" aria-label="Extensions">
      <h2>Extensions</h2>
      <p className="muted">
        Tools, skills, commands, MCP servers, notifiers and more. Each one asks for what it may reach before it is installed, and runs with
        only that.
      </p>
      {pending.length > 0 ? (
        <section className="claude-settings__section" aria-label="Waiting for your approval">
          <h3>Waiting for your approval</h3>
          {pending.map((entry) => (
            <PendingExtensionCard
              key={entry.id}
              pending={entry}
              busy={locked}
              decided={decided[entry.id] ?? null}
              onApprove={() => decide(entry.id, 'approved', () => api.approveExtension(entry.id))}
              onReject={() => decide(entry.id, 'rejected', () => api.rejectExtension(entry.id))}
            />
          ))}
        </section>
      ) : null}
      <div className="tabs ext-tabs">
        <div className="tabs__list" role="tablist" aria-label="Extensions" onKeyDown={onTabKey}>
          {TABS.map((entry) => (
            <button
              key={entry}
              type="button"
              role="tab"
              className="tabs__tab"
              id={`ext-tab-${entry}`}
              aria-selected={tab === entry}
              aria-controls={`ext-panel-${entry}`}
              tabIndex={tab === entry ? 0 : -1}
              onClick={() => setTab(entry)}
            >
              {labels[entry]}
            </button>
          ))}
        </div>
        <ErrorLine className="claude-settings__error" message={error} />
        {list.error !== null && !list.loading ? (
          <p className="claude-settings__error" role="alert">
            Could not read the extensions again: <OutsideText as="span" text={list.error} />{' '}
            <Button size="sm" onClick={list.reload}>
              Try again
            </Button>
          </p>
        ) : null}
        <div className="tabs__panel" role="tabpanel" id={`ext-panel-${tab}`} aria-labelledby={`ext-tab-${tab}`}>
          {tab === 'installed' ? (
            extensions.length === 0 ? (
              <p className="muted">Nothing installed yet. Add one from the Add tab.</p>
            ) : (
              <ul className="endpoint-cards" aria-label="Installed extensions">
                {extensions.map((extension) => (
                  <ExtensionRow
                    key={extension.extensionId}
                    extension={extension}
                    busy={locked}
                    onEnable={(enabled) => act(() => api.setExtensionEnabled(extension.extensionId, { scope: 'global', enabled }))}
                    onUpdate={() => act(() => api.updateExtension(extension.extensionId))}
                    onRemove={() => act(() => api.removeExtension(extension.extensionId))}
                  />
                ))}
              </ul>
            )
          ) : null}
          {tab === 'add' ? (
            <AddExtension
              installed={extensions}
              pending={pending}
              busy={locked}
              onInstall={(spec, installed) =>
                act(
                  () => api.installExtension({ spec }),
                  () => {
                    setTab('installed');
                    installed?.();
                  },
                )
              }
            />
          ) : null}
          {tab === 'mcp' ? <McpServersList api={api} /> : null}
        </div>
      </div>
    </section>
  );
}
