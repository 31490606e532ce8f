// The API key of one further Claude account: stored or missing, and replacing it.
import { type FormEvent } from 'react';
import { useDraft, useKeyedAction, workKey } from '../../../store';
import type { ApiClient } from '../../../api';
import { Button } from '../../../look/kit';
import type { ApiKeySource, ClaudeAccounts } from '../../../records';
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
  const [open, setOpen, forgetOpen] = useDraft(workKey('settings', 'accounts', name, 'key', 'open'), false);
  const [key, setKey, forgetKey] = useDraft(workKey('settings', 'accounts', name, 'key'), '');
  const action = useKeyedAction(workKey('settings', 'accounts', name, 'key', 'save'), `Save the key for ${name}`);
  const saving = action.busy;
  const close = () => {
    forgetKey();
    forgetOpen();
  };
  if (!apiKey.editable) return <p className="accounts-list__meta">The key comes from the environment variable <SafeName text={apiKey.name} />.</p>;
  const save = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = key.trim();
    if (trimmed === '') return;
    onError(null);
    action.run(
      () => api.setClaudeAccountApiKey(name, trimmed),
      (answer) => {
        onView(answer);
        close();
      },
      { failed: onError },
    );
  };
  return (
    <div className="accounts-list__meta">
      {apiKey.stored ? 'Key stored in the vault' : <span className="tone-danger">No key stored</span>}{' '}
      {open ? (
        <form className="claude-settings__row" aria-label={`Key for ${name}`} noValidate onSubmit={save}>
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
            onClick={close}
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
