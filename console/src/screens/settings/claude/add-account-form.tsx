// "Add a Claude account": name, how it signs in, its key and an optional model.
import { type FormEvent } from 'react';
import { useDraft, workKey } from '../../../store';
import { Button } from '../../../look/kit';
import type { ClaudeAccountConfig, ClaudeAccountMode } from '../../../records';
import { API_KEY_PLACEHOLDER, accountName } from './claude-model';

export interface NewAccount {
  config: ClaudeAccountConfig;
  key: string | null;
}

// Kept with the user's work under the accounts panel's add key, cleared when the account is added.
const field = (name: string) => workKey('settings', 'accounts', 'add', name);

export function AddAccountForm({
  taken,
  busy,
  onAdd,
  onCancel,
}: {
  taken: readonly string[];
  busy: boolean;
  onAdd: (account: NewAccount) => void;
  onCancel: () => void;
}) {
  const [typed, setTyped] = useDraft(field('name'), '');
  const [mode, setMode] = useDraft<ClaudeAccountMode>(field('mode'), 'subscription');
  const [key, setKey] = useDraft(field('key'), '');
  const [model, setModel] = useDraft(field('model'), '');
  const name = accountName(typed);
  const isTaken = name !== null && taken.includes(name);
  const ready = name !== null && !isTaken && (mode === 'subscription' || key.trim().length >= 8);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!ready || busy || name === null) return;
    const config: ClaudeAccountConfig = { name, mode };
    if (model.trim() !== '') config.model = model.trim();
    onAdd({ config, key: mode === 'api_key' ? key.trim() : null });
  };
  return (
    <form className="accounts-add" aria-label="Add a Claude account" noValidate onSubmit={submit}>
      <label className="accounts-add__row">
        Name <input type="text" placeholder="work" value={typed} onChange={(event) => setTyped(event.target.value)} />
      </label>
      {typed.trim() !== '' && name === null ? <p className="accounts-add__error">Use letters, digits, “-” or “_” (up to 24).</p> : null}
      {isTaken ? <p className="accounts-add__error">There is already an account called “{name}”.</p> : null}
      <fieldset className="preset-list">
        <legend className="setting__label">Signs in with</legend>
        <label className="preset-option">
          <input type="radio" name="account-mode" checked={mode === 'subscription'} onChange={() => setMode('subscription')} />
          <span className="preset-option__label">A Claude subscription (log in after adding)</span>
        </label>
        <label className="preset-option">
          <input type="radio" name="account-mode" checked={mode === 'api_key'} onChange={() => setMode('api_key')} />
          <span className="preset-option__label">An API key</span>
        </label>
      </fieldset>
      {mode === 'api_key' ? (
        <label className="accounts-add__row">
          Anthropic API key{' '}
          <input type="password" autoComplete="off" placeholder={API_KEY_PLACEHOLDER} value={key} onChange={(event) => setKey(event.target.value)} />
        </label>
      ) : null}
      <label className="accounts-add__row">
        Model (optional){' '}
        <input type="text" placeholder="Same as the default account" value={model} onChange={(event) => setModel(event.target.value)} />
      </label>
      <div className="worker-form__actions">
        <Button type="submit" variant="primary" disabled={!ready || busy}>
          {busy ? 'Adding…' : 'Add account'}
        </Button>
        <Button onClick={onCancel}>Cancel</Button>
      </div>
    </form>
  );
}
