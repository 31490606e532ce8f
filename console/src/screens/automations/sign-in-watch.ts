import { ApiError } from '../../api';
import type { MailboxSignIn } from '../../records';
import { Poller, failureText } from '../../shared';
import { SIGN_IN_POLL_MS, SIGN_IN_TIMED_OUT, signInResult } from './automation-model';
import type { Outside } from '../../shared/outside-text';

export type SignInReport =
  | { kind: 'ended'; signedIn: boolean; message: Outside }
  | { kind: 'failed-poll'; message: Outside };

/**
 * Asks where a pending mailbox sign-in stands every 1,500 ms, one question at a time, until it
 * leaves `pending`, the Supervisor no longer knows it (404), its `expiresAt` has passed, or
 * stop() is called (cancel, or the screen going away). Answers after the end are dropped.
 */
export class SignInWatch {
  private readonly poller: Poller<MailboxSignIn>;
  private ended = false;

  constructor(
    private readonly signIn: MailboxSignIn,
    ask: (mailbox: string, id: string) => Promise<MailboxSignIn>,
    private readonly report: (report: SignInReport) => void,
    private readonly now: () => number = Date.now,
    intervalMs = SIGN_IN_POLL_MS,
  ) {
    this.poller = new Poller(
      () => {
        if (this.expired()) return Promise.reject(new TimedOut());
        return ask(signIn.mailbox, signIn.id);
      },
      intervalMs,
      (result) => {
        if (this.ended) return;
        if (result.ok) {
          if (result.data.state !== 'pending') {
            this.end({ kind: 'ended', signedIn: result.data.state === 'signed_in', message: signInResult(result.data) ?? '' });
          } else if (this.expired()) {
            this.end({ kind: 'ended', signedIn: false, message: SIGN_IN_TIMED_OUT });
          }
        } else if (result.error instanceof TimedOut) {
          this.end({ kind: 'ended', signedIn: false, message: SIGN_IN_TIMED_OUT });
        } else if (result.error instanceof ApiError && result.error.status === 404) {
          this.end({ kind: 'ended', signedIn: false, message: failureText(result.error) });
        } else {
          this.report({ kind: 'failed-poll', message: failureText(result.error) });
        }
      },
    );
  }

  /** Asks at once and then every interval. */
  start(): void {
    if (this.ended) return;
    this.poller.start();
  }

  stop(): void {
    this.ended = true;
    this.poller.stop();
  }

  private expired(): boolean {
    const expiry = Date.parse(this.signIn.expiresAt);
    return Number.isFinite(expiry) && this.now() >= expiry;
  }

  private end(report: SignInReport): void {
    this.stop();
    this.report(report);
  }
}

class TimedOut extends Error {}
