import { useId } from 'react';
import type { ApiClient } from '../../api';
import type { GitHostAdded } from '../../records';
import { Badge, Button } from '../../look';
import { ErrorLine } from '../../shared';
import { useDraft, useKeyedAction, useUserWork, workKey } from '../../store';
import { followRepoName, gitHostPlan, gitHosts, type GitHostForm, type GitHostId } from './setup-model';
import { OutsideText } from '../../shared';

type Added = { answer: GitHostAdded; secret: string; form: GitHostForm };
/** The token this form stored, under its secret's name: it is ours to use again or replace. */
type Stored = { secret: string; token: string };

const key = (part: string) => workKey('setup', 'git-host', part);
const EMPTY: GitHostForm = { host: 'github', token: '', repo: '', path: '', name: '', apiUrl: '' };

export function GitHostStep({ api, onContinue }: { api: ApiClient; onContinue: () => void }) {
  const id = useId();
  const work = useUserWork();
  // The form and what it did are kept with the user's work: a failed Connect keeps the token,
  // and the form knows the token it stored itself.
  const [form, setForm] = useDraft(key('form'), EMPTY);
  const connect = useKeyedAction(key('connect'), 'Connect the Git host');
  const { busy, error } = connect;
  /** The vault already holds this secret: named to the user, replaced only on the second press. */
  const [replacing, setReplacing] = useDraft<string | null>(key('replacing'), null);
  const [stored, setStored] = useDraft<Stored | null>(key('stored'), null);
  const [added, setAdded] = useDraft<Added | null>(key('added'), null);
  const host = gitHosts[form.host];
  const set = (patch: Partial<GitHostForm>) => {
    setForm((prev) => ({ ...prev, ...patch }));
    if (patch.host !== undefined) setReplacing(null);
  };

  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    const plan = gitHostPlan(form);
    if (!plan.ok) {
      connect.setError(plan.error);
      return;
    }
    const sent = form;
    connect.run(
      async (): Promise<Added | null> => {
        const ours = stored !== null && stored.secret === plan.secret;
        if (!ours && replacing !== plan.secret) {
          const { secrets } = await api.listSecrets();
          if (secrets.some((s) => s.name === plan.secret)) {
            setReplacing(plan.secret);
            return null;
          }
        }
        if (!ours || stored.token !== plan.token) {
          await api.setSecret(plan.secret, plan.token);
          setStored({ secret: plan.secret, token: plan.token });
          setReplacing(null);
        }
        const answer = await api.connectGitHost(plan.request);
        return { answer, secret: plan.secret, form: { ...sent, token: '' } };
      },
      (result) => {
        if (result === null) return;
        // Connected: the token leaves memory with the rest of the form.
        work.clearDrafts(key(''));
        setAdded(result);
      },
    );
  };

  if (added !== null) {
    return (
      <div className="setup__step-body">
        <p>
          <Badge tone="success">Connected</Badge> {gitHosts[added.form.host].label}: <code>{added.form.repo.trim()}</code> as repo{' '}
          <strong>{added.form.name.trim()}</strong>. The token is in the vault as <code>{added.secret}</code>.
        </p>
        {added.answer.restartRequired ? <p>Restart the Supervisor to start watching it.</p> : null}
        <details>
          <summary>Added to config.toml</summary>
          <OutsideText as="pre" text={added.answer.appended} />
        </details>
        <div className="setup__footer">
          <Button variant="primary" onClick={onContinue}>
            Continue
          </Button>
        </div>
      </div>
    );
  }

  return (
    <form className="setup__step-body worker-form" aria-label="Git host" noValidate onSubmit={submit}>
      <fieldset disabled={busy}>
        <legend>Host</legend>
        {(Object.keys(gitHosts) as GitHostId[]).map((value) => (
          <label key={value}>
            <input type="radio" name={`${id}-host`} value={value} checked={form.host === value} onChange={() => set({ host: value })} />{' '}
            {gitHosts[value].label}
          </label>
        ))}
      </fieldset>
      <label htmlFor={`${id}-token`}>Token</label>
      <input id={`${id}-token`} type="password" required autoComplete="off" disabled={busy} value={form.token} onChange={(e) => set({ token: e.target.value })} />
      <p className="muted">{host.tokenHelp}. Stored in the encrypted vault.</p>
      <label htmlFor={`${id}-repo`}>Repository</label>
      <input
        id={`${id}-repo`}
        type="text"
        required
        disabled={busy}
        placeholder={host.placeholder}
        value={form.repo}
        onChange={(e) => set({ repo: e.target.value, name: followRepoName(form.name, form.repo, e.target.value) })}
      />
      <label htmlFor={`${id}-path`}>Local checkout</label>
      <input id={`${id}-path`} type="text" required disabled={busy} placeholder="/Users/you/code/web" value={form.path} onChange={(e) => set({ path: e.target.value })} />
      <label htmlFor={`${id}-name`}>Name in Pelkrow</label>
      <input id={`${id}-name`} type="text" required disabled={busy} value={form.name} onChange={(e) => set({ name: e.target.value })} />
      <label htmlFor={`${id}-api`}>API URL (optional)</label>
      <input id={`${id}-api`} type="url" disabled={busy} placeholder={host.apiUrl} value={form.apiUrl} onChange={(e) => set({ apiUrl: e.target.value })} />
      <p className="muted">Trackers (Jira, Linear) are added in config.toml for now; see the Settings screen.</p>
      {replacing !== null ? (
        <p role="alert" className="tone-warning">
          The vault already holds a token named <code>{replacing}</code>. Connecting replaces it with the one above.
        </p>
      ) : null}
      <ErrorLine message={error} />
      <div className="setup__footer">
        <Button variant="primary" type="submit" disabled={busy}>
          {busy ? 'Connecting…' : replacing !== null ? 'Replace the token and connect' : 'Connect'}
        </Button>
      </div>
    </form>
  );
}
