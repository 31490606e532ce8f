import { describe, expect, it } from 'vitest';
import { Mailbox, MailboxRequest, MailboxSignInRequest } from './mailboxes';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

const NAME_MESSAGE = 'letters, digits, ".", "_" and "-" (up to 64)';

const mailbox = { name: 'work', address: 'me@example.com', password: 'secret' };
const BOTH_OR_NEITHER = ': give a password or oauth, not both';

describe('MailboxRequest', () => {
  it('fills provider and verify, and keeps what was given', () => {
    expect(MailboxRequest.parse(mailbox)).toEqual({ ...mailbox, provider: 'custom', verify: true });
  });

  it.each([
    ['both password and oauth', { ...mailbox, oauth: { provider: 'google' } }, [BOTH_OR_NEITHER]],
    ['neither password nor oauth', { name: 'work', address: 'me@example.com' }, [BOTH_OR_NEITHER]],
    ['an unnamed member', { ...mailbox, tls: true }, [': Unrecognized key: "tls"']],
    ['an unnamed member of oauth', { name: 'w', address: 'me@example.com', oauth: { provider: 'google', scope: 'x' } }, ['oauth: Unrecognized key: "scope"']],
    ['a bad name', { ...mailbox, name: '.work' }, [`name: ${NAME_MESSAGE}`]],
    ['a host with a slash', { ...mailbox, imapHost: 'imap/x' }, ['imapHost: a host name']],
  ])('refuses %s', (_, value, expected) => {
    expect(issues(MailboxRequest.safeParse(value))).toEqual(expected);
  });

  it.each([
    [{ oauth: { provider: 'microsoft', tenant: 'common' } }, true],
    [{ folders: [] }, false],
    [{ folders: Array.from({ length: 20 }, (_, i) => `F${i}`) }, true],
    [{ folders: Array.from({ length: 21 }, (_, i) => `F${i}`) }, false],
    [{ folders: [''] }, false],
    [{ imapPort: 65535, smtpPort: 1 }, true],
    [{ imapPort: 65536 }, false],
    [{ smtpPort: 0 }, false],
    [{ address: 'not-an-address' }, false],
  ])('%j -> %s', (change, ok) => {
    const value = 'oauth' in change ? { name: 'w', address: 'me@example.com', ...change } : { ...mailbox, ...change };
    expect(MailboxRequest.safeParse(value).success).toBe(ok);
  });
});

describe('mailbox answers', () => {
  it('defaults a mailbox to password auth without oauth', () => {
    const parsed = Mailbox.parse({
      name: 'work',
      address: 'me@example.com',
      imapHost: 'imap.example.com',
      smtpHost: 'smtp.example.com',
      connected: true,
      folders: [],
      automations: [],
    });
    expect(parsed).toMatchObject({ auth: 'password', oauth: null });
  });

  it('defaults the sign-in flow to the browser and refuses unnamed members', () => {
    expect(MailboxSignInRequest.parse({})).toEqual({ flow: 'browser' });
    expect(MailboxSignInRequest.safeParse({ flow: 'device', x: 1 }).success).toBe(false);
  });
});
