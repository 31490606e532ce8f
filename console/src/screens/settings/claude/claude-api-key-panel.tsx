// "API key": where the default account's key comes from, and storing or removing it.
import type { FormEvent } from 'react';
import type { ApiClient } from '../../../api';
import { Badge, Button } from '../../../look/kit';
import type { ClaudeSettings } from '../../../records';
import { useDraft, useKeyedAction, workKey } from '../../../store';
import { API_KEY_PLACEHOLDER } from './claude-model';
import { SafeName, OutsideText } from '../../../shared';

export interface ClaudeApiKeyPanelProps {
  api: ApiClient;
  access: ClaudeSettings;
  switching: boolean;
  busy: boolean;
  Heading: 'h3' | 'h4';
  onAccess: (access: ClaudeSettings) => void;
  /** After a key was stored in switch mode: save the mode `api_key`. */
  onStoredForSwitch: () => void;
  onCancelSwitch: () => void;
}

export function ClaudeApiKeyPanel({ api, access, switching, busy, Heading, onAccess, onStoredForSwitch, onCancelSwitch }: ClaudeApiKeyPanelProps) {
  const [key, setKey, clearKey] = useDraft(workKey('settings', 'claude', 'api-key'), '');
  const [replacing, setReplacing] = useDraft(workKey('settings', 'claude', 'api-key', 'replacing'), false);
  const storing = useKeyedAction(workKey('settings', 'claude', 'api-key', 'save'), 'Save the API key');
  const removing = useKeyedAction(workKey('settings', 'claude', 'api-key', 'remove'), 'Remove the API key');
  const saving = storing.busy ? 'save' : removing.busy ? 'remove' : null;
  const error = storing.error ?? removing.error;
  const source = access.apiKey;

  if (source.source === 'env') {
    return (
      <section className="claude-settings__section" aria-label="API key">
        <Heading>API key</Heading>
        <p>
          config.toml takes the key from the environment variable <code>
            <SafeName text={source.name} />
          </code>
          {source.stored ? ', which is set.' : ', which is not set.'}
        </p>
      </section>
    );
  }

  const apiKeyMode = access.current.mode === 'api_key' || access.next.mode === 'api_key';
  const formOpen = (switching || replacing || !source.stored) && typeof api.setClaudeApiKey === 'function';
  const cancel = () => {
    clearKey();
    setReplacing(false);
    storing.setError(null);
    removing.setError(null);
    if (switching) onCancelSwitch();
  };
  const save = (event: FormEvent) => {
    event.preventDefault();
    const trimmed = key.trim();
    if (trimmed === '' || saving !== null) return;
    removing.setError(null);
    storing.run(
      () => api.setClaudeApiKey(trimmed),
      (answer) => {
        clearKey(key);
        setReplacing(false);
        onAccess(answer);
        if (switching) onStoredForSwitch();
      },
    );
  };
  const remove = () => {
    if (saving !== null) return;
    storing.setError(null);
    removing.run(() => api.deleteClaudeApiKey(), onAccess);
  };

  return (
    <section className="claude-settings__section" aria-label="API key">
      <Heading>API key</Heading>
      {source.stored ? (
        <p>
          <Badge tone="success">Stored</Badge> In the encrypted vault as <code>
            <SafeName text={source.name} />
          </code>. It is never shown again.
        </p>
      ) : (
        <p>
          <Badge>No key</Badge> Billed per use by Anthropic. The key goes only into Pelkrow’s vault.
        </p>
      )}
      {formOpen ? (
        <form className="claude-settings__row" aria-label="Store the API key" noValidate onSubmit={save}>
          <input
            type="password"
            aria-label="Anthropic API key"
            placeholder={API_KEY_PLACEHOLDER}
            autoComplete="off"
            value={key}
            onChange={(event) => setKey(event.target.value)}
          />
          <Button type="submit" variant="primary" disabled={saving !== null || busy || key.trim() === ''}>
            {saving === 'save' ? 'Saving…' : switching ? 'Save key and switch' : 'Save key'}
          </Button>
          {switching || replacing ? <Button onClick={cancel}>Cancel</Button> : null}
        </form>
      ) : source.stored ? (
        <div className="claude-settings__row">
          <Button onClick={() => setReplacing(true)} disabled={saving !== null}>
            Replace key
          </Button>
          <Button variant="danger" disabled={apiKeyMode || saving !== null} onClick={remove}>
            Remove key
          </Button>
          {apiKeyMode ? <span className="setting__help">Switch Claude to another mode to remove it.</span> : null}
        </div>
      ) : null}
      {error !== null ? (
        <p className="claude-settings__error" role="alert">
          <OutsideText as="span" text={error} />
        </p>
      ) : null}
    </section>
  );
}
