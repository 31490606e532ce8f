// The Claude accounts panel: further accounts used together with the default one, and how
// they share work. A save of the accounts sends each one as the settings file holds it, with only
// the user's change made.
import { useCallback, useEffect, useState } from 'react';
import { useDraft, useKeyedAction, useUserWork, workKey } from '../../../store';
import type { ApiClient } from '../../../api';
import { Badge, Button, Spinner } from '../../../look/kit';
import type { ClaudeAccount, ClaudeAccountConfig, ClaudeAccounts, ClaudeAccountsUpdate } from '../../../records';
import { failureText, OutsideText } from '../../../shared';
import { readableLoad } from '../../../shared/load-problem';
import { AccountApiKey } from './account-api-key';
import { AccountLogin } from './account-login';
import { AddAccountForm, type NewAccount } from './add-account-form';
import { startRestartWait, SUPERVISOR_RESTART, useAfterRestart } from './wait-for-restart';
import { accountBadge, accountWindowLine, missingAccountMessage, poolBodies, poolModes, storedAccountConfigs } from './claude-model';
import { SafeName, outsideName } from '../../../shared';

const ACCOUNTS_SAVE = workKey('settings', 'accounts', 'save');
export const ADD_ACCOUNT = workKey('settings', 'accounts', 'add');

export function ClaudeAccountsPanel({ api }: { api: ApiClient }) {
  const work = useUserWork();
  const [view, setView] = useState<ClaudeAccounts | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  // One change of the accounts at a time, from any view of them.
  const saving = useKeyedAction(ACCOUNTS_SAVE, 'Save the accounts');
  const restart = useKeyedAction(SUPERVISOR_RESTART, 'Restart the Supervisor');
  const [adding, setAdding] = useDraft(workKey(ADD_ACCOUNT, 'open'), false);
  const [round, setRound] = useState(0);
  useEffect(() => {
    let live = true;
    api.getClaudeAccounts().then(
      (answer) => live && setView(answer),
      (caught: unknown) => live && setLoadError(failureText(caught)),
    );
    return () => {
      live = false;
    };
  }, [api, round]);
  // After a restart the banner and the accounts' states follow what now runs.
  const restarting = useAfterRestart(useCallback(() => setRound((value) => value + 1), []));
  const { setError } = saving;
  const showError = useCallback((message: string | null) => setError(message), [setError]);
  const busy = saving.busy || restarting ? 'busy' : null;
  const error = saving.error ?? restart.error;

  if (view === null) {
    return (
      <section className="claude-settings" aria-label="Accounts">
        <h2>Accounts</h2>
        {loadError !== null ? (
          <p className="claude-settings__error" role="alert">
            Could not read the accounts: {loadError}
          </p>
        ) : (
          <Spinner label="Reading the accounts" />
        )}
      </section>
    );
  }

  const guard = (job: () => Promise<ClaudeAccounts>, after?: () => void): boolean =>
    saving.run(job, (answer) => {
      setView(answer);
      // A save that asked for a restart waits for it, whether or not the panel is still shown.
      if (answer.canRestart && answer.restartRequired) startRestartWait(work, () => api.getClaudeAccounts());
      after?.();
    });
  const save = (body: ClaudeAccountsUpdate) => guard(() => api.saveClaudeAccounts(body));
  // Read fresh for every save: what the settings file holds for each account, never the
  // running record's resolved values.
  const storedConfigs = async (): Promise<ClaudeAccountConfig[]> => {
    let settings;
    try {
      settings = await readableLoad(api.getSettings());
    } catch (caught) {
      throw new Error(`Could not read the stored accounts: ${failureText(caught)}. Nothing was saved.`);
    }
    const stored = settings.saved.claude?.accounts ?? settings.current.claude?.accounts;
    const found = storedAccountConfigs(view.accounts, stored);
    if ('missing' in found) throw new Error(missingAccountMessage(found.missing));
    return found.configs;
  };
  const saveAccounts = (body: (configs: ClaudeAccountConfig[]) => ClaudeAccountsUpdate) =>
    guard(async () => api.saveClaudeAccounts(body(await storedConfigs())));
  const add = ({ config, key }: NewAccount) =>
    guard(
      async () => {
        const configs = await storedConfigs();
        if (key !== null) await api.setClaudeAccountApiKey(config.name, key);
        return api.saveClaudeAccounts(poolBodies.add(configs, config));
      },
      () => work.clearDrafts(ADD_ACCOUNT),
    );

  return (
    <section className="claude-settings" aria-label="Accounts">
      <h2>Accounts</h2>
      <p className="muted">
        Add more Claude accounts (another subscription or an API key) and Pelkrow uses them together. Each account has its own usage
        window. The first one is the account set up under Claude above.
      </p>
      <fieldset className="preset-list">
        <legend className="setting__label">How accounts share work</legend>
        {poolModes.map((mode) => (
          <label key={mode.value} className="preset-option">
            <input
              type="radio"
              name="pool-mode"
              checked={view.pool.next === mode.value}
              disabled={busy !== null}
              onChange={() => void save({ pool: mode.value, restart: true })}
            />
            <span className="preset-option__label">{mode.label}</span>
            <span className="preset-option__description">{mode.description}</span>
          </label>
        ))}
        <p className="setting__help">
          To give one role its own account, set its model to <code>claude@&lt;account&gt;</code> (for example <code>claude@work</code>) under
          Models.
        </p>
        <p className="setting__help">
          Several accounts of another provider (OpenAI, OpenRouter, Gemini…): add each as an endpoint with the same <code>pool</code> name,
          then give roles the pool’s name, like <code>openai:gpt-5</code>. “Endpoint pools” below sets whether they take turns.
        </p>
      </fieldset>
      {restarting ? (
        <div className="claude-settings__banner" role="status">
          <Spinner label="Restarting" /> Restarting the Supervisor to apply the change…
        </div>
      ) : view.restartRequired ? (
        <div className="claude-settings__banner" role="status">
          <span aria-hidden="true">↻</span> Saved. It applies when the Supervisor restarts.{' '}
          {view.canRestart ? (
            <Button size="sm" disabled={busy !== null} onClick={() => void save({ restart: true })}>
              Restart now
            </Button>
          ) : (
            <span>Restart the Supervisor yourself to apply it.</span>
          )}
        </div>
      ) : null}
      {error !== null ? (
        <p className="claude-settings__error" role="alert">
          <OutsideText as="span" text={error} />
        </p>
      ) : null}
      {view.accounts.length === 0 ? (
        <p className="muted">No Claude accounts yet: set up Claude above, or add one here.</p>
      ) : (
        <ul className="accounts-list" aria-label="Claude accounts">
          {view.accounts.map((account) => (
            <AccountRow
              key={account.name}
              api={api}
              account={account}
              busy={busy !== null}
              onToggle={(enabled) =>
                void saveAccounts((configs) => poolBodies.enable(configs, account.name, enabled))
              }
              onRemove={() => void saveAccounts((configs) => poolBodies.remove(configs, account.name))}
              onView={setView}
              onError={showError}
            />
          ))}
        </ul>
      )}
      {adding ? (
        <AddAccountForm
          taken={view.accounts.map((account) => account.name)}
          busy={busy !== null}
          onAdd={add}
          onCancel={() => work.clearDrafts(ADD_ACCOUNT)}
        />
      ) : (
        <Button disabled={busy !== null} onClick={() => setAdding(true)}>
          Add account
        </Button>
      )}
    </section>
  );
}

interface AccountRowProps {
  api: ApiClient;
  account: ClaudeAccount;
  busy: boolean;
  onToggle: (enabled: boolean) => void;
  onRemove: () => void;
  onView: (view: ClaudeAccounts) => void;
  onError: (message: string | null) => void;
}

function AccountRow({ api, account, busy, onToggle, onRemove, onView, onError }: AccountRowProps) {
  const badge = accountBadge(account);
  const line = accountWindowLine(account);
  const isDefault = account.name === 'default';
  const removed = account.status === 'removed';
  return (
    <li className="accounts-list__row" aria-label={isDefault ? 'Default' : outsideName(account.name)}>
      <span className="accounts-list__name">{isDefault ? 'Default' : <SafeName text={account.name} />}</span>
      <span className="accounts-list__meta">
        {account.mode === 'api_key' ? 'API key' : 'Subscription'} · <SafeName text={account.model} />
      </span>
      <Badge tone={badge.tone}>{badge.label}</Badge>
      {line !== null ? <span className="accounts-list__meta">{line}</span> : null}
      {account.pinnedBy.length > 0 ? <span className="accounts-list__meta">Used by: {account.pinnedBy.join(', ')}</span> : null}
      {account.mode === 'subscription' && !removed ? <AccountLogin api={api} name={account.name} onError={onError} /> : null}
      {account.apiKey !== null && !isDefault ? (
        <AccountApiKey api={api} name={account.name} apiKey={account.apiKey} busy={busy} onView={onView} onError={onError} />
      ) : null}
      {!isDefault && !removed ? (
        <span className="accounts-list__actions">
          <label>
            <input type="checkbox" role="switch" checked={account.enabled} disabled={busy} onChange={(event) => onToggle(event.target.checked)} />{' '}
            Use this account
          </label>
          <Button size="sm" variant="ghost" disabled={busy} onClick={onRemove}>
            Remove
          </Button>
        </span>
      ) : null}
      {isDefault ? <span className="accounts-list__meta">Change how this one signs in under Claude above.</span> : null}
    </li>
  );
}
