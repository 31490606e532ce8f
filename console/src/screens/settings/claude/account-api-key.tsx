// The API key of one further Claude account: stored or missing, and replacing it.
import { useState, type FormEvent } from 'react';
import type { ApiClient } from '../../../api';
import { Button } from '../../../look/kit';
import type { ApiKeySource, ClaudeAccounts } from '../../../records';
import { failureText } from '../../../shared';
import { API_KEY_PLACEHOLDER } from './claude-model';
import { SafeName } from '../../../shared';

export interface AccountApiKeyProps {
  api: ApiClient;
  name: string;
  apiKey: ApiKeySource;
  busy: boolean;
  onView: (view: ClaudeAccounts) => void;
  onError: (message: string | null) => void;
}

export function AccountApiKey({ api, name, apiKey, busy, onView, onError }: AccountApiKeyProps) {
  const [open, setOpen] = useState(false);
  const [key, setKey] = useState('');
  const [saving, setSaving] = useState(false);
  if (!apiKey.editable) return <p className="accounts-list__meta">The key comes from the environment variable <SafeName text={apiKey.name} />.</p>;
  const save = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = key.trim();
    if (trimmed === '' || saving) return;
    setSaving(true);
    onError(null);
    try {
      onView(await api.setClaudeAccountApiKey(name, trimmed));
      setKey('');
      setOpen(false);
    } catch (caught) {
      onError(failureText(caught));
    } finally {
      setSaving(false);
    }
  };
  return (
    <div className="accounts-list__meta">
      {apiKey.stored ? 'Key stored in the vault' : <span className="tone-danger">No key stored</span>}{' '}
      {open ? (
        <form className="claude-settings__row" aria-label={`Key for ${name}`} noValidate onSubmit={(event) => void save(event)}>
          <input
            type="password"
            aria-label={`API key for ${name}`}
            placeholder={API_KEY_PLACEHOLDER}
            autoComplete="off"
            value={key}
            onChange={(event) => setKey(event.target.value)}
          />
          <Button type="submit" size="sm" variant="primary" disabled={saving || busy || key.trim() === ''}>
            {saving ? 'Saving…' : 'Save key'}
          </Button>
          <Button
            size="sm"
            onClick={() => {
              setKey('');
              setOpen(false);
            }}
          >
            Cancel
          </Button>
        </form>
      ) : (
        <Button size="sm" disabled={busy} onClick={() => setOpen(true)}>
          {apiKey.stored ? 'Replace key' : 'Add key'}
        </Button>
      )}
    </div>
  );
}
