import { useEffect, useId, useRef, useState } from 'react';
import type { ApiClient } from '../../api';
import type { Mailbox, MailboxOAuth, MailboxSignIn, SignInFlow } from '../../records';
import { Button, Dot } from '../../look';
import { ConfirmDialog, OutsideLink, useApi } from '../../shared';
import { useDraft, useKeyedAction, workKey } from '../../store';
import { mailboxAuthStatus, providerName, signInResult } from './automation-model';
import { MailboxLine } from './automation-card';
import { SignInWatch } from './sign-in-watch';
import { SafeName, outsideName } from '../../shared';
import type { Outside } from '../../shared/outside-text';
import { OutsideText } from '../../shared/outside-text';

type Message = { text: Outside; tone: 'success' | 'danger' };

function hasSignIn(api: ApiClient | null): api is ApiClient {
  return (
    api !== null &&
    ['startMailboxSignIn', 'getMailboxSignIn', 'finishMailboxSignIn', 'cancelMailboxSignIn', 'signOutMailbox'].every(
      (method) => typeof (api as unknown as Record<string, unknown>)[method] === 'function',
    )
  );
}

function MessageLine({ message }: { message: Message | null }) {
  if (message === null) return null;
  return message.tone === 'danger' ? (
    <p className="mailbox-sign-in__error tone-danger" role="alert">
      <OutsideText as="span" text={message.text} />
    </p>
  ) : (
    <p className="mailbox-sign-in__status tone-success" role="status">
      <OutsideText as="span" text={message.text} />
    </p>
  );
}

function SignInSteps({
  signIn,
  busy,
  onFinish,
  onCancel,
}: {
  signIn: MailboxSignIn;
  busy: boolean;
  onFinish: (address: string, sent: () => void) => void;
  onCancel: () => void;
}) {
  const [address, setAddress, clearAddress] = useDraft(workKey('mailbox-sign-in', signIn.id, 'address'), '');
  const fieldId = useId();
  const p = providerName(signIn.provider);
  if (signIn.flow === 'device') {
    return (
      <div className="mailbox-sign-in__code">
        <p>
          Open <OutsideLink href={signIn.verificationUri} className="mailbox-sign-in__url" /> and enter the code{' '}
          <code>
            <SafeName text={signIn.userCode ?? ''} />
          </code>
        </p>
        <p className="muted">Waiting for you to finish signing in…</p>
        <Button size="sm" disabled={busy} onClick={onCancel}>
          Cancel
        </Button>
      </div>
    );
  }
  return (
    <ol className="mailbox-sign-in__code">
      <li>
        <OutsideLink href={signIn.url} className="pk-btn pk-btn--primary pk-btn--sm">
          Open the {p} sign-in page
        </OutsideLink>{' '}
        Pelkrow finishes by itself when you are done.
      </li>
      <li>
        <label htmlFor={fieldId}>If the browser ends on a page that cannot be reached, paste its address</label>
        <input id={fieldId} type="text" value={address} onChange={(event) => setAddress(event.target.value)} />
        <Button
          size="sm"
          disabled={busy || address.trim() === ''}
          onClick={() => onFinish(address.trim(), () => clearAddress(address))}
        >
          Finish
        </Button>{' '}
        <Button size="sm" disabled={busy} onClick={onCancel}>
          Cancel
        </Button>
      </li>
    </ol>
  );
}

function MailboxSignInRow({ api, mailbox, oauth, onChanged }: { api: ApiClient; mailbox: Mailbox; oauth: MailboxOAuth; onChanged: () => void }) {
  // The sign-in under way, its requests and its outcome belong to the mailbox, not to this view:
  // back on the screen, the row shows them and watches the sign-in again.
  const key = (...parts: string[]) => workKey('mailbox', mailbox.name, 'sign-in', ...parts);
  const [signIn, setSignIn] = useDraft<MailboxSignIn | null>(key('open'), null);
  const [outcome, setOutcome] = useDraft<Message | null>(key('outcome'), null);
  const action = useKeyedAction(key(), `Sign in to ${mailbox.name}`);
  const busy = action.busy;
  const message: Message | null = action.error !== null ? { text: action.error, tone: 'danger' } : outcome;
  // What the sign-in itself says next replaces a request's failure (a refused cancel, say).
  const clearFailure = action.setError;
  const show = (next: Message) => {
    clearFailure(null);
    setOutcome(next);
  };
  const [asking, setAsking] = useState(false);
  const watchRef = useRef<SignInWatch | null>(null);
  const status = mailboxAuthStatus(oauth);
  const p = providerName(oauth.provider);
  const changed = useRef(onChanged);
  useEffect(() => {
    changed.current = onChanged;
  });

  const stopWatch = () => {
    watchRef.current?.stop();
    watchRef.current = null;
  };
  const watchedId = signIn?.id ?? null;
  useEffect(() => {
    if (signIn === null) return;
    const next = new SignInWatch(
      signIn,
      (name, id) => api.getMailboxSignIn(name, id),
      (report) => {
        if (report.kind === 'failed-poll') {
          show({ text: report.message, tone: 'danger' });
          return;
        }
        watchRef.current = null;
        setSignIn(null);
        show({ text: report.message, tone: report.signedIn ? 'success' : 'danger' });
        changed.current();
      },
    );
    watchRef.current = next;
    next.start();
    return () => {
      next.stop();
      if (watchRef.current === next) watchRef.current = null;
    };
    // One watch per sign-in: a new answer for the same sign-in does not start another.
  }, [api, watchedId]);

  const watch = (started: MailboxSignIn) => {
    stopWatch();
    if (started.state !== 'pending') {
      // Already over when it started: the result, as the first answer of a watch would give it.
      setSignIn(null);
      setOutcome({ text: signInResult(started) ?? '', tone: started.state === 'signed_in' ? 'success' : 'danger' });
      changed.current();
      return;
    }
    setSignIn(started);
  };

  const guarded = (run: () => Promise<void>) => {
    if (busy) return;
    setOutcome(null);
    action.run(run);
  };
  const start = (flow: SignInFlow) => guarded(async () => watch(await api.startMailboxSignIn(mailbox.name, { flow })));
  const cancel = () =>
    guarded(async () => {
      if (signIn === null) return;
      // The watch goes on until the cancel is through: a refused cancel leaves the sign-in live.
      await api.cancelMailboxSignIn(signIn.mailbox, signIn.id);
      stopWatch();
      setSignIn(null);
    });
  const finish = (address: string, sent: () => void) => {
    if (signIn === null) return;
    const current = signIn;
    guarded(async () => {
      const answer = await api.finishMailboxSignIn(current.mailbox, current.id, { redirectUrl: address });
      sent();
      if (answer.state !== 'pending') {
        stopWatch();
        setSignIn(null);
        setOutcome({ text: signInResult(answer) ?? '', tone: answer.state === 'signed_in' ? 'success' : 'danger' });
        changed.current();
      }
    });
  };

  return (
    <li className="mailbox-sign-in" aria-label={outsideName(`Mailbox ${mailbox.name}`)}>
      <div className="mailbox-sign-in__head">
        <strong>
          <SafeName text={mailbox.name} />
        </strong>
        <span className="muted">
          <SafeName text={mailbox.address} />
        </span>
      </div>
      <p className="mailbox-sign-in__address">
        <Dot tone={status.tone} /> <SafeName text={status.label} />
      </p>
      {status.detail !== null ? <p className="muted"><OutsideText as="span" text={status.detail} /></p> : null}
      {signIn !== null ? (
        <SignInSteps signIn={signIn} busy={busy} onFinish={finish} onCancel={cancel} />
      ) : (
        <div className="mailbox-sign-in__actions">
          {status.canSignIn ? (
            <>
              <Button size="sm" variant="primary" disabled={busy} onClick={() => start('browser')}>
                Sign in with {p}
              </Button>
              {oauth.provider === 'microsoft' ? (
                <Button size="sm" disabled={busy} onClick={() => start('device')}>
                  Use a code instead
                </Button>
              ) : null}
            </>
          ) : null}
          {oauth.signedIn ? (
            <Button size="sm" disabled={busy} onClick={() => setAsking(true)}>
              Sign out
            </Button>
          ) : null}
        </div>
      )}
      <MessageLine message={message} />
      {asking ? (
        <ConfirmDialog
          title={outsideName(`Sign out of ${mailbox.address}?`)}
          body="Its automations stop until you sign in again."
          confirmLabel="Sign out"
          cancelLabel="Keep signed in"
          busy={busy}
          onCancel={() => setAsking(false)}
          onConfirm={() =>
            guarded(async () => {
              setAsking(false);
              await api.signOutMailbox(mailbox.name);
              onChanged();
            })
          }
        />
      ) : null}
    </li>
  );
}

export function MailboxSignIns({ mailboxes, onChanged }: { mailboxes: readonly Mailbox[]; onChanged: () => void }) {
  const api = useApi();
  const withOAuth = mailboxes.filter((m): m is Mailbox & { oauth: MailboxOAuth } => m.oauth !== null);
  if (withOAuth.length === 0) return null;
  return (
    <section className="mailbox-sign-ins automation-section" aria-label="Mailbox sign-in">
      <h2 className="automation-section__title">Mailboxes</h2>
      <ul>
        {withOAuth.map((mailbox) =>
          hasSignIn(api) ? (
            <MailboxSignInRow key={mailbox.name} api={api} mailbox={mailbox} oauth={mailbox.oauth} onChanged={onChanged} />
          ) : (
            <li key={mailbox.name} className="mailbox-sign-in">
              <strong>
                  <SafeName text={mailbox.name} />
                </strong>{' '}
                <MailboxLine name={mailbox.name} mailboxes={[mailbox]} />
            </li>
          ),
        )}
      </ul>
    </section>
  );
}
