// Adding a model server: detect one on this machine or look up a pasted URL (with its key when it
// answers only with one), name it, pick the coding model, store its key in the vault and add it;
// its self-test runs in the background.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { ApiClient } from '../../api';
import { Badge, Button, Spinner } from '../../look/kit';
import type { DetectedEndpoint, EndpointAdded, EndpointRequest } from '../../records';
import { ConfirmDialog, failureText, useLoader } from '../../shared';
import { usePelkrowStore, useStoreSelector } from '../../store';
import {
  addedAs,
  endpointFormState,
  endpointVaultName,
  localServerLabels,
  lookUpKeyName,
  proposedModel,
  proposedName,
  replaceSecretQuestion,
  sameBaseUrl,
  vaultClash,
  vaultClashMessage,
} from './endpoint-model';
import { OutsideText, SafeName, outsideName } from '../../shared';

export interface EndpointSetupProps {
  api: ApiClient;
  onAdded?: (result: EndpointAdded) => void;
}

interface StoredKey {
  vault: string;
  name: string;
  url: string;
  fresh: boolean;
}

export function EndpointSetup({ api, onAdded }: EndpointSetupProps) {
  const store = usePelkrowStore();
  const endpoints = useStoreSelector((state) => state.endpoints);
  const detected = useLoader(() => api.detectEndpoints());
  const [url, setUrl] = useState('');
  const [key, setKey] = useState('');
  const [lookingUp, setLookingUp] = useState(false);
  const [lookError, setLookError] = useState<string | null>(null);
  const [server, setServer] = useState<DetectedEndpoint | null>(null);
  const [name, setName] = useState('');
  const [model, setModel] = useState('');
  const [useForCoder, setUseForCoder] = useState(true);
  const [selfTest, setSelfTest] = useState(true);
  const [adding, setAdding] = useState(false);
  const [addError, setAddError] = useState<string | null>(null);
  const [added, setAdded] = useState<EndpointAdded | null>(null);
  // A key already stored by the look-up or an earlier attempt: its field is empty by then, so a
  // retry names it. It belongs to the server it was sent with (`url`) and goes to no other.
  // `fresh` when this form made the secret (it replaced none): such a key is taken out of the
  // vault again once it can no longer be used (another server chosen, a key stored under
  // another name, the form closed before adding).
  const storedRef = useRef<StoredKey | null>(null);
  const setStored = (next: StoredKey | null) => {
    const held = storedRef.current;
    if (held !== null && held.fresh && held.vault !== next?.vault) void api.deleteSecret(held.vault).catch(() => undefined);
    storedRef.current = next;
  };
  // The vault secret a typed key would replace, while the user is asked about it.
  const [replacing, setReplacing] = useState<string | null>(null);
  const mounted = useRef(false);
  const addedRef = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      const held = storedRef.current;
      storedRef.current = null;
      if (held !== null && held.fresh && !addedRef.current) void api.deleteSecret(held.vault).catch(() => undefined);
    };
  }, [api]);

  // `key`: the key just stored for this server by a look-up. A key held for another server is dropped.
  const select = (chosen: DetectedEndpoint, key: StoredKey | null = null) => {
    const held = key ?? storedRef.current;
    const kept = held !== null && sameBaseUrl(held.url, chosen.url) ? held : null;
    setStored(kept);
    setServer(chosen);
    setName(kept?.name ?? proposedName(chosen.kind, endpoints));
    setModel(proposedModel(chosen.models));
    setAddError(null);
  };

  const form = endpointFormState({ url, name, selected: server !== null, busy: adding || lookingUp, endpoints, keyTyped: key.trim() !== '' });

  // A typed key goes into the vault first, under the name the endpoint will then be offered, and
  // the URL is asked with it: some servers answer only with their key. A failed look-up takes the
  // key out again.
  const lookUp = async (event: FormEvent) => {
    event.preventDefault();
    if (!form.canLookUp) return;
    const typedKey = key.trim();
    setLookingUp(true);
    setLookError(null);
    let provisional: StoredKey | null = null;
    try {
      if (typedKey !== '') {
        const { secrets } = await api.listSecrets();
        const keyName = lookUpKeyName(
          endpoints,
          secrets.map((secret) => secret.name),
        );
        await api.setSecret(endpointVaultName(keyName), typedKey);
        provisional = { vault: endpointVaultName(keyName), name: keyName, url: url.trim(), fresh: true };
      }
      const probe = await api.probeEndpoint(url.trim(), provisional === null ? undefined : { vault: provisional.vault });
      // A form closed meanwhile: the key goes again below.
      if (!mounted.current) return;
      if (probe.ok && probe.endpoint !== null) {
        select(probe.endpoint, provisional === null ? null : { ...provisional, url: probe.endpoint.url });
        if (provisional !== null) {
          setKey('');
          provisional = null;
        }
      } else setLookError(probe.error ?? 'Nothing answered at that URL');
    } catch (caught) {
      setLookError(failureText(caught));
    } finally {
      if (provisional !== null) await api.deleteSecret(provisional.vault).catch(() => undefined);
      setLookingUp(false);
    }
  };

  // `replace` names the secret the user agreed to replace.
  const add = async (replace: string | null) => {
    if (!form.canAdd || server === null) return;
    const chosen = name.trim();
    const typedKey = key.trim();
    const held = storedRef.current;
    setAdding(true);
    setAddError(null);
    try {
      let vault: string | null = null;
      if (typedKey !== '') {
        const other = vaultClash(chosen, endpoints);
        if (other !== null) throw new Error(vaultClashMessage(chosen, other));
        vault = endpointVaultName(chosen);
        // A secret set by hand or named by another endpoint's auth is not one of ours to overwrite unasked.
        if (replace !== vault && held?.vault !== vault) {
          const { secrets } = await api.listSecrets();
          if (secrets.some((secret) => secret.name === vault)) {
            setReplacing(vault);
            return;
          }
        }
        await api.setSecret(vault, typedKey);
        setKey('');
        setStored({ vault, name: chosen, url: server.url, fresh: held?.vault === vault ? held.fresh : replace !== vault });
      } else if (held !== null && sameBaseUrl(held.url, server.url)) {
        if (held.name !== chosen) throw new Error(`Type the API key again: it was stored for “${held.name}”.`);
        vault = held.vault;
      }
      const request: EndpointRequest = { name: chosen, url: server.url, style: server.style };
      if (vault !== null) request.auth = { vault };
      const coding = model.trim();
      request.models = selfTest && coding !== '' ? [coding] : [];
      if (useForCoder && coding !== '') request.coder = coding;
      const result = await api.addEndpoint(request);
      addedRef.current = true;
      await store.refreshEndpoints().catch(() => undefined);
      setAdded(result);
      onAdded?.(result);
    } catch (caught) {
      setAddError(failureText(caught));
    } finally {
      setAdding(false);
    }
  };

  if (added !== null) return <EndpointAddedStatus added={added} />;

  const servers = detected.data?.endpoints ?? [];
  return (
    <div className="endpoint-setup">
      <fieldset className="endpoint-setup__servers">
        <legend>On this machine</legend>
        {detected.loading ? <Spinner label="Looking for model servers" /> : null}
        {detected.error !== null ? <p className="endpoint-setup__error">Could not look for servers: <OutsideText as="span" text={detected.error} /></p> : null}
        {!detected.loading && detected.error === null && servers.length === 0 ? (
          <p className="muted">
            No model server answered on the usual ports (Ollama, LM Studio, llama.cpp, vLLM, SGLang, LocalAI, Jan). Start one, or
            paste its URL below.{' '}
            <Button variant="ghost" size="sm" onClick={detected.reload}>
              Look again
            </Button>
          </p>
        ) : null}
        {servers.map((found) => {
          const existing = addedAs(found, endpoints);
          return (
            <label key={found.url} className="endpoint-setup__server">
              <input
                type="radio"
                name="detected-server"
                disabled={existing !== null}
                checked={server?.url === found.url}
                onChange={() => select(found)}
              />{' '}
              <strong>{localServerLabels[found.kind]}</strong> <SafeName className="mono" text={found.url} />{' '}
              <span className="muted">
                {existing !== null ? (
                  <>
                    Already added as <SafeName text={existing} />
                  </>
                ) : (
                  `${found.models.length} ${found.models.length === 1 ? 'model' : 'models'}`
                )}
              </span>
            </label>
          );
        })}
      </fieldset>
      <form className="endpoint-setup__form" aria-label="Paste a URL" noValidate onSubmit={lookUp}>
        <label className="endpoint-setup__field">
          Or paste a server URL{' '}
          <input type="url" value={url} placeholder="http://192.168.1.20:8000/v1" onChange={(event) => setUrl(event.target.value)} />
        </label>
        <Button type="submit" disabled={!form.canLookUp}>
          {lookingUp ? 'Looking…' : 'Look up'}
        </Button>
        <label className="endpoint-setup__field">
          API key, if it needs one (stored in the encrypted vault){' '}
          <input type="password" autoComplete="off" value={key} onChange={(event) => setKey(event.target.value)} />
        </label>
        {lookError !== null ? (
          <p className="endpoint-setup__error" role="alert">
            {lookError}
          </p>
        ) : null}
      </form>
      {server !== null ? (
        <form
          className="endpoint-setup__form"
          aria-label="Endpoint"
          noValidate
          onSubmit={(event) => {
            event.preventDefault();
            void add(null);
          }}
        >
          <p>
            {localServerLabels[server.kind]} at <SafeName className="mono" text={server.url} />
          </p>
          <label className="endpoint-setup__field">
            Name <input type="text" value={name} required onChange={(event) => setName(event.target.value)} />
          </label>
          {form.nameError !== null ? <p className="endpoint-setup__error">{form.nameError}</p> : null}
          <label className="endpoint-setup__field">
            Model for coding{' '}
            {server.models.length > 0 ? (
              <select value={model} onChange={(event) => setModel(event.target.value)}>
                {server.models.map((entry) => (
                  <option key={entry} value={entry}>
                    {outsideName(entry)}
                  </option>
                ))}
              </select>
            ) : (
              <input type="text" value={model} onChange={(event) => setModel(event.target.value)} />
            )}
          </label>
          <label className="endpoint-setup__row">
            <input type="checkbox" checked={useForCoder} onChange={(event) => setUseForCoder(event.target.checked)} /> Use it for the
            coder role (only if none is set yet)
          </label>
          <label className="endpoint-setup__row">
            <input type="checkbox" checked={selfTest} onChange={(event) => setSelfTest(event.target.checked)} /> Run the self-test in
            the background (a few minutes)
          </label>
          {addError !== null ? (
            <p className="endpoint-setup__error" role="alert">
              {addError}
            </p>
          ) : null}
          <Button type="submit" variant="primary" disabled={!form.canAdd}>
            {adding ? 'Adding…' : 'Add endpoint'}
          </Button>
        </form>
      ) : null}
      {replacing !== null ? (
        <ConfirmDialog
          {...replaceSecretQuestion(replacing)}
          confirmLabel="Replace it"
          onConfirm={() => {
            setReplacing(null);
            void add(replacing);
          }}
          onCancel={() => setReplacing(null)}
        />
      ) : null}
    </div>
  );
}

function EndpointAddedStatus({ added }: { added: EndpointAdded }) {
  const refs = added.qualifications.map((qualification) => qualification.ref);
  return (
    <div className="endpoint-setup__status" role="status">
      <p>
        <Badge tone="success">Added</Badge> <SafeName text={added.endpoint.name} /> at{' '}
        <code>
          <SafeName text={added.endpoint.baseUrl} />
        </code>
        {added.coder !== null ? <SafeName text={` — coder role: ${added.coder}`} /> : ''}.
      </p>
      {refs.length > 0 ? (
        <p>
          The self-test of <SafeName text={refs.join(', ')} /> runs in the background; its scores appear on the Models screen.</p>
      ) : null}
      {added.restartRequired ? (
        <p className="tone-warning">Restart the Supervisor to start using it.</p>
      ) : (
        <p>In use now; no restart needed.</p>
      )}
      {added.warnings.map((warning) => (
        <p key={warning} className="tone-warning">
          <OutsideText as="span" text={warning} />
        </p>
      ))}
      <details>
        <summary>Added to config.toml</summary>
        <OutsideText as="pre" className="mono" text={added.appended} />
      </details>
    </div>
  );
}
