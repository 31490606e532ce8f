// The browser login of one further Claude account.
import { useEffect, useState } from 'react';
import type { ApiClient } from '../../../api';
import { Button, Spinner } from '../../../look/kit';
import type { BrowserLogin, ClaudeLoginStatus } from '../../../records';
import { failureText, SafeName } from '../../../shared';
import { useDraft, useKeyedAction, workKey } from '../../../store';
import { SignInSteps } from './sign-in-steps';

export function AccountLogin({ api, name, onError }: { api: ApiClient; name: string; onError: (message: string | null) => void }) {
  const [status, setStatus] = useState<ClaudeLoginStatus | null>(null);
  const [round, setRound] = useState(0);
  // The login under way and its requests belong to the account: back on the panel, they are still there.
  const [login, setLogin] = useDraft<BrowserLogin | null>(workKey('claude-account', name, 'login'), null);
  const action = useKeyedAction(workKey('claude-account', name, 'login', 'request'), `Claude login for ${name}`);
  const busy = action.busy;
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
  const run = (work: () => Promise<void>) => {
    if (action.busy) return;
    onError(null);
    action.run(work, undefined, { failed: onError });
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
            run(async () => {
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
        <Button size="sm" disabled={busy} onClick={() => run(async () => {
          await api.claudeAccountLogout(name);
          reload();
        })}>
          Log out
        </Button>
      ) : (
        <Button size="sm" variant="primary" disabled={busy} onClick={() => run(async () => setLogin(await api.startClaudeAccountLogin(name)))}>
          Log in
        </Button>
      )}
    </div>
  );
}
