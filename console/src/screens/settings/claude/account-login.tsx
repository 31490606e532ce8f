// The browser login of one further Claude account.
import { useEffect, useState } from 'react';
import type { ApiClient } from '../../../api';
import { Button, Spinner } from '../../../look/kit';
import type { BrowserLogin, ClaudeLoginStatus } from '../../../records';
import { failureText } from '../../../shared';
import { SignInSteps } from './sign-in-steps';
import { SafeName } from '../../../shared';

export function AccountLogin({ api, name, onError }: { api: ApiClient; name: string; onError: (message: string | null) => void }) {
  const [status, setStatus] = useState<ClaudeLoginStatus | null>(null);
  const [round, setRound] = useState(0);
  const [login, setLogin] = useState<BrowserLogin | null>(null);
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    setFailed(false);
    api.claudeAccountStatus(name).then(
      (answer) => live && setStatus(answer),
      (caught: unknown) => {
        if (!live) return;
        setFailed(true);
        onError(failureText(caught));
      },
    );
    return () => {
      live = false;
    };
  }, [api, name, round, onError]);
  const reload = () => setRound((value) => value + 1);
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    onError(null);
    try {
      await work();
    } catch (caught) {
      onError(failureText(caught));
    } finally {
      setBusy(false);
    }
  };
  if (status === null) {
    // The failure's message is on the panel's error line; the check can be asked again here.
    return failed ? (
      <Button size="sm" onClick={reload}>
        Check again
      </Button>
    ) : (
      <Spinner label="Checking the login" />
    );
  }
  return (
    <div className="accounts-list__meta">
      <SafeName
        text={
          status.loggedIn
            ? `Logged in${status.email ? ` as ${status.email}` : ''}${status.subscriptionType ? ` (${status.subscriptionType})` : ''}`
            : 'Not logged in'
        }
      />{' '}
      {login !== null ? (
        <SignInSteps
          login={login}
          firstStep={`Sign in with the Claude account for “${name}”.`}
          finishLabel="Finish"
          strictCode={false}
          busy={busy}
          onFinish={(code) =>
            void run(async () => {
              try {
                await api.submitClaudeAccountCode(name, login.id, code);
              } finally {
                setLogin(null);
                reload();
              }
            })
          }
          onCancel={() => setLogin(null)}
        />
      ) : status.loggedIn ? (
        <Button size="sm" disabled={busy} onClick={() => void run(async () => {
          await api.claudeAccountLogout(name);
          reload();
        })}>
          Log out
        </Button>
      ) : (
        <Button size="sm" variant="primary" disabled={busy} onClick={() => void run(async () => setLogin(await api.startClaudeAccountLogin(name)))}>
          Log in
        </Button>
      )}
    </div>
  );
}
