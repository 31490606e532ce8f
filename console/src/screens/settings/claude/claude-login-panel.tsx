// "Your Claude login": the default account's subscription login in the browser.
import type { ApiClient } from '../../../api';
import { Badge, Button, Spinner } from '../../../look/kit';
import type { BrowserLogin, ClaudeLoginStatus, ClaudeSettings } from '../../../records';
import { useDraft, useKeyedAction, workKey } from '../../../store';
import { loginState, loginStateLabels, loginSummary } from './claude-model';
import { SignInSteps } from './sign-in-steps';
import { OutsideText } from '../../../shared';

export interface ClaudeLoginPanelProps {
  api: ApiClient;
  access: ClaudeSettings;
  status: ClaudeLoginStatus | null;
  checking: boolean;
  checkError: string | null;
  onCheck: () => void;
  onStatus: (status: ClaudeLoginStatus) => void;
  Heading: 'h3' | 'h4';
}

export function ClaudeLoginPanel({ api, access, status, checking, checkError, onCheck, onStatus, Heading }: ClaudeLoginPanelProps) {
  // The sign-in under way and its requests belong to the login, not to this view of it.
  const [login, setLogin] = useDraft<BrowserLogin | null>(workKey('settings', 'claude', 'login', 'open'), null);
  const [kind, setKind] = useDraft<'start' | 'logout' | 'finish' | null>(workKey('settings', 'claude', 'login', 'kind'), null);
  const action = useKeyedAction(workKey('settings', 'claude', 'login'), 'Claude login');
  const busy = action.busy ? kind : null;
  const error = action.error;

  if (access.current.mode !== 'subscription') {
    return (
      <section className="claude-settings__section" aria-label="Your Claude login">
        <Heading>Your Claude login</Heading>
        <p className="muted">Log in once the Supervisor runs in subscription mode (after its restart).</p>
      </section>
    );
  }

  const run = (what: 'start' | 'logout' | 'finish', work: () => Promise<void>) => {
    if (action.busy) return;
    setKind(what);
    action.run(work);
  };
  const state = status === null ? null : loginState(status);

  return (
    <section className="claude-settings__section" aria-label="Your Claude login">
      <Heading>Your Claude login</Heading>
      <p className="claude-login__status">
        {status === null && checking ? <Spinner label="Asking Claude Code for the login" /> : null}
        {status !== null && state !== null ? (
          <>
            <Badge tone={loginStateLabels[state].tone}>{loginStateLabels[state].label}</Badge> <OutsideText as="span" text={loginSummary(status)} />
          </>
        ) : null}
        {checkError !== null ? <span className="claude-settings__error"> Could not read the login: {checkError}</span> : null}
      </p>
      {login === null ? (
        <div className="worker-form__actions">
          {state !== 'logged_in' ? (
            <Button
              variant="primary"
              disabled={busy !== null}
              onClick={() => run('start', async () => setLogin(await api.startClaudeBrowserLogin()))}
            >
              {busy === 'start' ? 'Opening a login sandbox…' : state === 'expired' ? 'Log in again' : 'Log in'}
            </Button>
          ) : (
            <Button disabled={busy !== null} onClick={() => run('logout', async () => onStatus(await api.claudeLogout()))}>
              {busy === 'logout' ? 'Logging out…' : 'Log out'}
            </Button>
          )}
          <Button variant="ghost" disabled={checking} onClick={onCheck}>
            {checking ? 'Checking…' : 'Check again'}
          </Button>
        </div>
      ) : (
        <>
          <SignInSteps
            login={login}
            firstStep="Sign in with your Claude account in the browser."
            finishLabel="Finish login"
            strictCode
            busy={busy === 'finish'}
            onFinish={(code) =>
              run('finish', async () => {
                const id = login.id;
                try {
                  onStatus(await api.submitClaudeCode(id, code));
                } finally {
                  setLogin(null);
                }
              })
            }
            onCancel={() => {
              api.finishClaudeLogin(login.id).catch(() => undefined);
              setLogin(null);
            }}
          />
          <p className="setting__help">
            The official <code>claude auth login</code> runs in a sandbox and keeps the login in its own volume; only the{' '}
            <code>claude</code> program reads it. The code goes only to it and is never stored. This login stops at{' '}
            {new Date(login.expiresAt).toLocaleString()}.
          </p>
        </>
      )}
      {error !== null ? (
        <p className="claude-settings__error" role="alert">
          <OutsideText as="span" text={error} />
        </p>
      ) : null}
    </section>
  );
}
