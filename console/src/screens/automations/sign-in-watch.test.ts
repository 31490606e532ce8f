import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ApiError } from '../../api';
import type { MailboxSignIn } from '../../records';
import { SignInWatch, type SignInReport } from './sign-in-watch';

const T0 = Date.parse('2026-05-01T10:00:00.000Z');
const signIn = (fields: Partial<MailboxSignIn> = {}): MailboxSignIn => ({
  id: 's1',
  mailbox: 'work',
  provider: 'microsoft',
  flow: 'device',
  state: 'pending',
  url: null,
  redirectUri: null,
  userCode: 'ABCD-EFGH',
  verificationUri: 'https://microsoft.com/devicelogin',
  verificationUriComplete: null,
  expiresAt: new Date(T0 + 10_000).toISOString(),
  account: null,
  error: null,
  ...fields,
});

describe('SignInWatch', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(T0);
  });
  afterEach(() => vi.useRealTimers());

  const watch = (ask: (mailbox: string, id: string) => Promise<MailboxSignIn>) => {
    const reports: SignInReport[] = [];
    const w = new SignInWatch(signIn(), ask, (r) => reports.push(r), () => Date.now(), 1500);
    return { w, reports };
  };

  test('ends with the result once the state leaves pending, and asks no more', async () => {
    const ask = vi
      .fn<(m: string, id: string) => Promise<MailboxSignIn>>()
      .mockResolvedValueOnce(signIn())
      .mockResolvedValue(signIn({ state: 'signed_in', account: 'me@work.example' }));
    const { w, reports } = watch(ask);
    w.start();
    await vi.advanceTimersByTimeAsync(6000);
    expect(ask).toHaveBeenCalledTimes(2);
    expect(ask).toHaveBeenCalledWith('work', 's1');
    expect(reports).toEqual([{ kind: 'ended', signedIn: true, message: 'Signed in as me@work.example.' }]);
  });

  test('stops on a 404 with its message; other failures are shown and polling goes on', async () => {
    const ask = vi
      .fn<(m: string, id: string) => Promise<MailboxSignIn>>()
      .mockRejectedValueOnce(new ApiError(502, 'bad_gateway', 'Cannot reach the Supervisor'))
      .mockRejectedValue(new ApiError(404, 'not_found', 'No sign-in s1'));
    const { w, reports } = watch(ask);
    w.start();
    await vi.advanceTimersByTimeAsync(9000);
    expect(ask).toHaveBeenCalledTimes(2);
    expect(reports).toEqual([
      { kind: 'failed-poll', message: 'Cannot reach the Supervisor' },
      { kind: 'ended', signedIn: false, message: 'No sign-in s1' },
    ]);
  });

  test('stops once expiresAt has passed, with the timed-out text, without asking again', async () => {
    const ask = vi.fn<(m: string, id: string) => Promise<MailboxSignIn>>().mockResolvedValue(signIn());
    const { w, reports } = watch(ask);
    w.start();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(reports).toEqual([{ kind: 'ended', signedIn: false, message: 'The sign-in timed out. Try again.' }]);
    expect(ask.mock.calls.length).toBeLessThanOrEqual(7);
    const asked = ask.mock.calls.length;
    await vi.advanceTimersByTimeAsync(30_000);
    expect(ask).toHaveBeenCalledTimes(asked);
  });

  test('after stop (cancel or unmount) nothing is asked and a late answer is dropped', async () => {
    let answer!: (s: MailboxSignIn) => void;
    const ask = vi.fn(() => new Promise<MailboxSignIn>((resolve) => (answer = resolve)));
    const { w, reports } = watch(ask);
    w.start();
    w.stop();
    answer(signIn({ state: 'signed_in' }));
    await vi.advanceTimersByTimeAsync(10_000);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(reports).toEqual([]);
  });
});
