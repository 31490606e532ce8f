import { describe, expect, test } from 'vitest';
import { ApiError } from '../src/api';
import { StreamEvent, type Ticket } from '../src/records';
import { checkAuditChain } from '../src/shared/audit-chain';
import { contractStandin, expectContractKept } from './support/contract';
import { waitFor } from './support/standin';

// The stand-in's guests, phones, audit log, automations, mailboxes, tickets, contacts, builds
// and deploys against the console's own client and records.

// The route modules this file holds to the contract.
const COVERS = ['mail.js', 'sharing.js', 'ship.js', 'tickets.js'];

describe('the stand-in serves the guests, automations, tickets and ship screens', () => {
  const contract = contractStandin({ PELKROW_STANDIN_STEP_MS: '0', PELKROW_STANDIN_PAIR_MS: '300', PELKROW_STANDIN_SIGNIN_MS: '300', PELKROW_STANDIN_SIGNIN_EXPIRE_MS: '300', PELKROW_STANDIN_SHIP_MS: '200' });
  const { calls, streamed } = contract;

  const refusal = async (call: Promise<unknown>, status: number) => {
    const error = await call.then(
      () => undefined,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).status).toBe(status);
    return error as ApiError;
  };

  test('guests: invite, re-invite, pause, resume, Claude by exact name, busy, revoke and wipe, all in a valid audit chain', async () => {
    const { guests, sharing } = await contract.api.listGuests();
    expect(guests.length).toBeGreaterThan(0);
    expect(sharing.busy).toBe(false);
    const invite = await contract.api.createGuest({ name: 'Jo' });
    expect(invite.guest.state).toBe('invited');
    expect(invite.uri).toMatch(/^pelkrow:\/\/join\//);
    const again = await contract.api.inviteGuest(invite.guest.id);
    expect(again.uri).not.toBe(invite.uri);
    const id = invite.guest.id;
    expect((await contract.api.pauseGuest(id)).state).toBe('paused');
    await refusal(contract.api.pauseGuest(id), 409);
    expect((await contract.api.resumeGuest(id)).state).toBe('active');
    await refusal(contract.api.setGuestClaude(id, { useOwnerSubscription: true, confirmName: 'jo' }), 400);
    expect((await contract.api.setGuestClaude(id, { useOwnerSubscription: true, confirmName: 'Jo' })).claude.mode).toBe('owner');
    expect((await contract.api.setBusy({ busy: true })).guestWindowOpen).toBe(false);
    await contract.api.setBusy({ busy: false });
    expect((await contract.api.revokeGuest(id)).state).toBe('revoked');
    expect((await contract.api.wipeGuest(id)).wipedAt).not.toBeNull();
    await refusal(contract.api.resumeGuest(id), 409);
    await refusal(contract.api.pauseGuest('g_0000000000'), 404);

    const { entries } = await contract.api.getAudit({ since: 0, limit: 1000 });
    expect(entries.length).toBeGreaterThan(8);
    expect(checkAuditChain(entries)).toEqual({ intact: true, entries: entries.length });
    const page = await contract.api.getAudit({ since: 3, limit: 2 });
    expect(page.entries.map((e) => e.seq)).toEqual([4, 5]);
  });

  test('phones: a pairing code finds a new device after a while; a revoked one stays listed', async () => {
    const before = (await contract.api.listDevices()).devices.map((d) => d.id);
    const pairing = await contract.api.createPairing();
    expect(Date.parse(pairing.expiresAt)).toBeGreaterThan(Date.now());
    const added = await waitFor('the phone to pair', async () => {
      const { devices } = await contract.api.listDevices();
      return devices.find((d) => !before.includes(d.id));
    });
    const revoked = await contract.api.revokeDevice(added.id);
    expect(revoked.revokedAt).not.toBeNull();
    expect((await contract.api.listDevices()).devices.some((d) => d.id === added.id)).toBe(true);
  });

  test('automations: pause and resume, runs, dry runs on recent and pasted mail, refusals', async () => {
    const { automations } = await contract.api.listAutomations();
    expect(automations.map((a) => a.name)).toEqual(expect.arrayContaining(['invoices', 'support-intake', 'old-alerts']));
    expect((await contract.api.pauseAutomation('invoices')).pausedBy).toBe('user');
    expect((await contract.api.resumeAutomation('invoices')).paused).toBe(false);
    await refusal(contract.api.resumeAutomation('old-alerts'), 409);
    const { runs } = await contract.api.listAutomationRuns({ automation: 'invoices', all: true, limit: 10 });
    expect(runs.some((r) => r.status === 'not_matched')).toBe(true);
    const matchedOnly = await contract.api.listAutomationRuns({ automation: 'invoices' });
    expect(matchedOnly.runs.every((r) => r.status !== 'not_matched')).toBe(true);

    const recent = await contract.api.testAutomation('invoices', { recent: 5 });
    expect(recent.results.map((r) => r.matched)).toEqual([true, false, false]);
    const pasted = await contract.api.testAutomation('invoices', {
      raw: 'From: Alex <alex@example.com>\nSubject: Invoice 77\n\nPlease file.',
    });
    expect(pasted.results[0]).toMatchObject({ matched: true, email: { from: 'alex@example.com', fromName: 'Alex', subject: 'Invoice 77' } });
    const refused = await contract.api.testAutomation('invoices', { raw: 'From: eve@evil.example\nSubject: invoice\n\nx' });
    expect(refused.results[0]!.gate.allowed).toBe(false);
    await refusal(contract.api.testAutomation('invoices', { raw: 'x', recent: 1 } as never), 400);
    await refusal(contract.api.testAutomation('nope', { recent: 1 }), 404);
  });

  test('mailboxes: sign in with a pasted redirect, with a code, one that expires, one refused; sign out', async () => {
    const { mailboxes } = await contract.api.listMailboxes();
    expect(mailboxes.filter((m) => m.oauth !== null).map((m) => m.name)).toEqual(['work', 'support', 'archive', 'legacy']);

    const browser = await contract.api.startMailboxSignIn('work', { flow: 'browser' });
    expect(browser).toMatchObject({ state: 'pending', flow: 'browser' });
    await refusal(contract.api.finishMailboxSignIn('work', browser.id, { redirectUrl: 'http://127.0.0.1:53682/oauth/callback?state=other&code=1' }), 400);
    const done = await contract.api.finishMailboxSignIn('work', browser.id, { redirectUrl: `http://127.0.0.1:53682/oauth/callback?state=${browser.id}&code=abc` });
    expect(done).toMatchObject({ state: 'signed_in', account: 'me@work.example' });
    expect((await contract.api.getMailboxOAuth('work')).signedIn).toBe(true);
    expect((await contract.api.signOutMailbox('work')).signedIn).toBe(false);
    await refusal(contract.api.startMailboxSignIn('work', { flow: 'device' }), 400);

    const device = await contract.api.startMailboxSignIn('support', { flow: 'device' });
    expect(device.userCode).not.toBeNull();
    await waitFor('the code sign-in to finish', async () => {
      const now = await contract.api.getMailboxSignIn('support', device.id);
      return now.state === 'signed_in' ? now : undefined;
    });

    const expiring = await contract.api.startMailboxSignIn('archive', { flow: 'device' });
    await waitFor('the sign-in to expire', async () => {
      const now = await contract.api.getMailboxSignIn('archive', expiring.id);
      return now.state === 'expired' ? now : undefined;
    });
    const cancelled = await contract.api.startMailboxSignIn('support', { flow: 'browser' });
    expect((await contract.api.cancelMailboxSignIn('support', cancelled.id)).state).toBe('cancelled');
    await refusal(contract.api.getMailboxSignIn('support', 'si-missing'), 404);
    await refusal(contract.api.startMailboxSignIn('legacy', { flow: 'browser' }), 403);
  });

  test('tickets: list and filters, create, update, note, draft, edit, approve, refuse, escalate; contacts export and erase', async () => {
    const list = await contract.api.listTickets();
    expect(list.desks.map((d) => d.name)).toEqual(['support', 'internal']);
    const waiting = list.tickets.find((t) => t.pendingReply)!;
    expect((await contract.api.listTickets({ status: 'all', q: `#${waiting.number}` })).tickets.map((t) => t.id)).toEqual([waiting.id]);
    expect((await contract.api.listTickets({ status: 'all', desk: 'internal' })).tickets.every((t) => t.desk === 'internal')).toBe(true);

    // The waiting reply: edit it (its approval is replaced), then approve the new one.
    const thread = await contract.api.getTicket(waiting.id);
    const reply = thread.messages.find((m) => m.reply?.status === 'pending')!;
    const edited = await contract.api.editTicketReply(waiting.id, reply.id, 'Refunded, sorry!');
    const newApproval = edited.messages.find((m) => m.id === reply.id)!.reply!.approvalId!;
    expect(newApproval).not.toBe(reply.reply!.approvalId);
    // The inbox's card shows the exact reply its approval sends.
    const preview = await contract.api.getTicketReply(newApproval);
    expect([preview.ticket.id, preview.message.id, preview.message.text]).toEqual([waiting.id, reply.id, 'Refunded, sorry!']);
    await refusal(contract.api.getTicketReply('approval-missing'), 404);
    const old = (await contract.api.listApprovals()).approvals.find((a) => a.id === reply.reply!.approvalId)!;
    expect(old.status).toBe('rejected');
    await contract.api.decideApproval(newApproval, { decision: 'approve' });
    const sent = await contract.api.getTicket(waiting.id);
    expect(sent.messages.find((m) => m.id === reply.id)!.reply!.status).toBe('sent');
    expect(sent.ticket.pendingReply).toBe(false);

    const created = await contract.api.createTicket({ desk: 'support', subject: 'Broken zip', email: 'zed@customer.example', text: 'The zip is empty.' });
    const id = created.ticket.id;
    expect((await contract.api.updateTicket(id, { status: 'open', tags: ['downloads'], assignee: 'approver:robin' })).tags).toEqual(['downloads']);
    await refusal(contract.api.updateTicket(id, {} as never), 400);
    expect((await contract.api.addTicketNote(id, { text: 'Check the CDN' })).messages.at(-1)!.kind).toBe('note');
    const own = await contract.api.draftTicketReply(id, { text: 'We are on it.' });
    const ownReply = own.messages.at(-1)!;
    await refusal(contract.api.draftTicketReply(id, { instructions: 'again' }), 409);
    await contract.api.decideApproval(ownReply.reply!.approvalId!, { decision: 'reject', reason: 'Too short' });
    expect((await contract.api.getTicket(id)).messages.at(-1)!.reply!.status).toBe('rejected');

    const drafting = await contract.api.draftTicketReply(id, { instructions: 'apologise' });
    expect(drafting.messages.at(-1)!.reply!.status).toBe('drafting');
    await waitFor('the draft', async () => ((await contract.api.getTicket(id)).messages.at(-1)!.reply!.status === 'pending' ? true : undefined));

    const escalation = await contract.api.escalateTicket(id, {});
    expect(escalation.ticket.escalationTaskId).toBe(escalation.taskId);
    await refusal(contract.api.draftTicketReply((list.tickets.find((t) => t.desk === 'internal') as Ticket).id, {}), 409);

    const { contacts } = await contract.api.listContacts({ q: 'zed' });
    expect(contacts).toHaveLength(1);
    const exported = await contract.api.exportContact(contacts[0]!.id);
    expect(exported.tickets[0]!.messages.length).toBeGreaterThan(2);
    const erased = await contract.api.eraseContact(contacts[0]!.id);
    expect(erased.tickets).toBe(1);
    const tombstone = await contract.api.getTicket(id);
    expect(tombstone.ticket).toMatchObject({ erased: true, requester: null });
    await refusal(contract.api.addTicketNote(id, { text: 'x' }), 409);
    await refusal(contract.api.getTicket('tk-missing'), 404);

    await waitFor('ticket events', () => (streamed.filter((e) => e.type === 'ticket.changed').length >= 8 ? true : undefined));
  });

  test('builds and deploys move on by themselves', async () => {
    const first = await contract.api.listDeployments({ limit: 30 });
    const [builds, environments] = await Promise.all([contract.api.listBuilds({ limit: 30 }), contract.api.listEnvironments()]);
    expect(builds.builds.some((b) => b.targets.length === 0)).toBe(true);
    expect(environments.environments.map((e) => e.name)).toEqual(['staging', 'production']);
    const staging = (d: typeof first) => d.deployments.filter((x) => x.environment === 'staging').map((x) => `${x.id}:${x.state}`).join(',');
    const before = staging(first);
    await waitFor('a deploy to change state', async () => (staging(await contract.api.listDeployments({ limit: 30 })) !== before ? true : undefined));
    expect((await contract.api.listDeployments({ environment: 'production', limit: 1 })).deployments).toHaveLength(1);
    expect((await contract.api.listBuilds({ repo: 'elsewhere' })).builds).toEqual([]);
  });

  test('every event streamed holds to its record, and every route of these modules answered exactly its record', async () => {
    for (const event of streamed) expect(StreamEvent.parse(event)).toEqual(event);
    await expectContractKept(calls, COVERS);
  });
});
