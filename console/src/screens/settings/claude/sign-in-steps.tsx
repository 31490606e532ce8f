// The two steps of a browser sign-in: open the page, paste the code it shows.
import type { FormEvent } from 'react';
import { Button } from '../../../look/kit';
import { useDraft, workKey } from '../../../store';
import type { BrowserLogin } from '../../../records';
import { safeHref } from '../../../shared/safe-href';
import { cleanSignInCode } from './claude-model';
import { SafeName } from '../../../shared';

export interface SignInStepsProps {
  login: BrowserLogin;
  firstStep: string;
  finishLabel: string;
  /** Whether the finish button waits for a valid code, or only for a non-empty one. */
  strictCode: boolean;
  busy: boolean;
  onFinish: (code: string) => void;
  onCancel: () => void;
}

export function SignInSteps({ login, firstStep, finishLabel, strictCode, busy, onFinish, onCancel }: SignInStepsProps) {
  // The code belongs to this sign-in: it outlives the view, and a new sign-in starts empty.
  const [code, setCode, clearCode] = useDraft(workKey('sign-in', login.id, 'code'), '');
  const clean = cleanSignInCode(code);
  const ready = strictCode ? clean !== null : code.trim() !== '';
  const href = safeHref(login.url);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy || clean === null) return;
    clearCode();
    onFinish(clean);
  };
  return (
    <form className="claude-login" aria-label="Sign in" noValidate onSubmit={submit}>
      <ol className="claude-login__steps">
        <li>
          {href !== null ? (
            <a className="pk-btn pk-btn--secondary" href={href} target="_blank" rel="noreferrer noopener">
              Open the sign-in page
            </a>
          ) : (
            <SafeName className="claude-login__url" text={login.url} />
          )}{' '}
          {firstStep}
        </li>
        <li>
          <label>
            Paste the code the page shows{' '}
            <input
              type="text"
              className="claude-login__code"
              value={code}
              autoComplete="off"
              autoCapitalize="off"
              autoCorrect="off"
              spellCheck={false}
              onChange={(event) => setCode(event.target.value)}
            />
          </label>
        </li>
      </ol>
      <div className="worker-form__actions">
        <Button type="submit" variant="primary" disabled={busy || !ready}>
          {busy ? 'Finishing…' : finishLabel}
        </Button>
        <Button onClick={onCancel} disabled={busy}>
          Cancel
        </Button>
      </div>
    </form>
  );
}
