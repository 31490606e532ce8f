// The extensions panel: installs waiting for approval, the installed extensions, installing
// new ones and the MCP servers. Every action goes through one guard and reloads the list.
import { useState, type KeyboardEvent } from 'react';
import type { ApiClient } from '../../../api';
import { Spinner } from '../../../look/kit';
import { failureText, useLoader } from '../../../shared';
import { AddExtension } from './add-extension';
import { ExtensionRow } from './extension-row';
import { McpServersList } from './mcp-servers-list';
import { PendingExtensionCard } from './pending-extension-card';

type Tab = 'installed' | 'add' | 'mcp';
const TABS: readonly Tab[] = ['installed', 'add', 'mcp'];

export function ExtensionsPanel({ api }: { api: ApiClient }) {
  const list = useLoader(() => api.listExtensions());
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [tab, setTab] = useState<Tab>('installed');

  // Actions stay locked until the list reloaded after the last one is in: until then a pending
  // card or a notifier button would still offer what was just done.
  const act = async (key: string, work: () => Promise<unknown>): Promise<boolean> => {
    if (busy !== null || list.loading) return false;
    setBusy(key);
    setError(null);
    try {
      await work();
      list.reload();
      return true;
    } catch (caught) {
      setError(failureText(caught));
      return false;
    } finally {
      setBusy(null);
    }
  };

  if (list.data === undefined) {
    return (
      <section className="claude-settings" aria-label="Extensions">
        <h2>Extensions</h2>
        {list.error !== null ? (
          <p className="claude-settings__error" role="alert">
            Could not read the extensions: {list.error}
          </p>
        ) : (
          <Spinner label="Reading the extensions" />
        )}
      </section>
    );
  }
  const { extensions, pending } = list.data;
  const labels: Record<Tab, string> = { installed: `Installed (${extensions.length})`, add: 'Add', mcp: 'MCP servers' };
  const onTabKey = (event: KeyboardEvent) => {
    const step = event.key === 'ArrowRight' ? 1 : event.key === 'ArrowLeft' ? -1 : 0;
    if (step !== 0) setTab(TABS[(TABS.indexOf(tab) + step + TABS.length) % TABS.length]);
  };
  const locked = busy !== null || list.loading;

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
              onApprove={() => void act(`approve:${entry.id}`, () => api.approveExtension(entry.id))}
              onReject={() => void act(`reject:${entry.id}`, () => api.rejectExtension(entry.id))}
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
        {error !== null ? (
          <p className="claude-settings__error" role="alert">
            {error}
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
                    onEnable={(enabled) =>
                      void act(`enable:${extension.extensionId}`, () =>
                        api.setExtensionEnabled(extension.extensionId, { scope: 'global', enabled }),
                      )
                    }
                    onUpdate={() => void act(`update:${extension.extensionId}`, () => api.updateExtension(extension.extensionId))}
                    onRemove={() => void act(`remove:${extension.extensionId}`, () => api.removeExtension(extension.extensionId))}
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
              onInstall={async (spec) => {
                const done = await act(`install:${spec}`, () => api.installExtension({ spec }));
                if (done) setTab('installed');
                return done;
              }}
            />
          ) : null}
          {tab === 'mcp' ? <McpServersList api={api} /> : null}
        </div>
      </div>
    </section>
  );
}
