// Mail for the automations screen: more automations besides the notice one, their runs, the
// mailboxes with their OAuth sign-ins, and dry runs over stored or pasted mail. Sign-ins:
// "work" (Google, browser) finishes with the pasted redirect address that carries a code,
// "support" (Microsoft) finishes by itself a little after its code is shown
// (PELKROW_STANDIN_SIGNIN_MS), "archive" never finishes and expires, and "legacy" is refused.
import { randomBytes } from "node:crypto";
import { HttpError, nowIso } from "./json.js";

const ago = (minutes) => new Date(Date.now() - minutes * 60000).toISOString();
const MAIL_AUTH = { spf: "pass", dkim: "pass", dmarc: "pass", dmarcDomain: "example.com", trusted: true };

export function email(fields = {}) {
  return {
    mailbox: "work",
    folder: "INBOX",
    uid: 1,
    messageId: `<${randomBytes(6).toString("hex")}@example.com>`,
    from: "alex@example.com",
    fromName: "Alex",
    to: ["me@work.example"],
    cc: [],
    subject: "Invoice 2041",
    date: ago(30),
    size: 18_432,
    attachments: [],
    auth: MAIL_AUTH,
    list: false,
    autoReply: false,
    ...fields,
  };
}

function automation(fields) {
  return {
    description: null,
    conditions: [],
    limits: { perHour: 20, perSenderPerHour: 5, tasksPerDay: 10, maxEmailKb: 10240, maxAttachmentKb: 5120 },
    paused: false,
    pauseReason: null,
    pausedBy: null,
    pausedAt: null,
    lastRunAt: null,
    recentRuns: [],
    ...fields,
  };
}

export const INVOICES = "invoices";

function extraAutomations() {
  return [
    automation({
      name: INVOICES,
      description: "Invoices from accounting become a task and a draft reply",
      trigger: {
        type: "email",
        mailbox: "work",
        folders: ["INBOX"],
        senders: ["alex@example.com", "@accounting.example.com", "sam@example.org"],
        anySender: false,
        requireDmarc: true,
      },
      conditions: ['subject contains "invoice"'],
      actions: [
        { type: "task", summary: "file the invoice in the demo repo", send: null },
        { type: "reply", summary: "reply “Thanks, it is on its way.”", send: "ask" },
      ],
      lastRunAt: ago(30),
    }),
    automation({
      name: "support-intake",
      description: "Support mail becomes tickets",
      trigger: { type: "email", mailbox: "support", folders: [], senders: [], anySender: true, requireDmarc: false },
      actions: [{ type: "ticket", summary: "open a ticket on the support desk", send: null }],
      paused: true,
      pausedBy: "policy",
      pauseReason: "It hit 20 runs this hour; it resumes when you say so.",
      pausedAt: ago(5),
    }),
    automation({
      name: "old-alerts",
      trigger: { type: "email", mailbox: "standin", folders: ["Alerts"], senders: ["@alerts.example.net"], anySender: false, requireDmarc: false },
      actions: [{ type: "mark", summary: "mark it read", send: null }],
      paused: true,
      pausedBy: "config",
      pauseReason: "enabled = false in config.toml",
    }),
  ];
}

function folder(name, fields = {}) {
  return { folder: name, connected: true, idle: true, lastCheckAt: nowIso(), error: null, ...fields };
}

function oauth(provider, fields = {}) {
  return {
    provider,
    clientId: `${provider}-client`,
    signedIn: false,
    account: null,
    scopes: ["mail.read", "mail.send"],
    accessTokenExpiresAt: null,
    refreshable: false,
    signedInAt: null,
    lastRefreshAt: null,
    lastError: null,
    ...fields,
  };
}

function mailbox(name, address, fields = {}) {
  return {
    name,
    address,
    imapHost: "imap.example.com",
    smtpHost: "smtp.example.com",
    connected: true,
    folders: [folder("INBOX")],
    automations: [],
    auth: "password",
    oauth: null,
    ...fields,
  };
}

export class MailState {
  constructor(state, env = process.env) {
    this.state = state;
    this.deviceMs = Number(env.PELKROW_STANDIN_SIGNIN_MS ?? "3000");
    this.expireMs = Number(env.PELKROW_STANDIN_SIGNIN_EXPIRE_MS ?? "4000");
    if (Array.isArray(state.automations)) state.automations.push(...extraAutomations());
    this.mailboxes = [
      mailbox("standin", "team@standin.invalid", { folders: [folder("INBOX"), folder("Alerts", { idle: false })] }),
      mailbox("work", "me@work.example", { auth: "oauth", oauth: oauth("google"), connected: false }),
      mailbox("support", "help@acme.example", { auth: "oauth", oauth: oauth("microsoft") }),
      mailbox("archive", "old@acme.example", { auth: "oauth", oauth: oauth("microsoft") }),
      mailbox("legacy", "legacy@acme.example", { auth: "oauth", oauth: oauth("microsoft", { lastError: "The tenant blocks new sign-ins" }) }),
    ];
    this.signIns = new Map();
    this.inbox = [
      email({ subject: "Invoice 2041", from: "alex@example.com", fromName: "Alex" }),
      email({ subject: "Lunch?", from: "alex@example.com", fromName: "Alex", date: ago(60) }),
      email({ subject: "Invoice from a stranger", from: "someone@unknown.example", fromName: null, date: ago(90) }),
    ];
    this.runs = [];
    if (Array.isArray(state.automations)) this.seedRuns();
  }

  seedRuns() {
    const at = (m) => ago(m);
    const run = (fields) => ({
      id: `run-${randomBytes(5).toString("hex")}`,
      automation: INVOICES,
      trigger: "email",
      status: "done",
      reason: null,
      email: email(),
      gate: { allowed: true, detail: "alex@example.com is listed" },
      conditions: [{ condition: 'subject contains "invoice"', passed: true, detail: null }],
      actions: [],
      taskId: null,
      tasksCreated: 0,
      createdAt: at(30),
      updatedAt: at(29),
      ...fields,
    });
    this.runs.push(
      run({
        status: "waiting",
        email: email({ subject: "Invoice 2042", attachments: [{ name: "invoice-2042.pdf", contentType: "application/pdf", size: 40_960 }] }),
        actions: [
          { index: 0, type: "task", status: "done", detail: "filed", taskId: null, approvalId: null },
          { index: 1, type: "reply", status: "waiting", detail: "waits for your approval", taskId: null, approvalId: null },
        ],
        createdAt: at(10),
        updatedAt: at(9),
      }),
      run({
        actions: [
          { index: 0, type: "task", status: "done", detail: "filed", taskId: null, approvalId: null },
          { index: 1, type: "reply", status: "done", detail: "sent", taskId: null, approvalId: null },
        ],
      }),
      run({
        status: "not_matched",
        reason: "The subject has no “invoice”",
        email: email({ subject: "Lunch?" }),
        conditions: [{ condition: 'subject contains "invoice"', passed: false, detail: "subject is “Lunch?”" }],
        createdAt: at(60),
      }),
    );
    const invoices = this.state.automations.find((a) => a.name === INVOICES);
    if (invoices) invoices.recentRuns = this.runs.map((r) => ({ ...r }));
  }

  automation(name) {
    const found = (this.state.automations ?? []).find((a) => a.name === name);
    if (!found) throw new HttpError(404, "not_found", `No automation named ${name}`);
    return found;
  }

  setPaused(name, paused) {
    const a = this.automation(name);
    if (a.pausedBy === "config") throw new HttpError(409, "conflict", `${name} is off in config.toml`);
    if (paused && a.paused) throw new HttpError(409, "conflict", `${name} is already paused`);
    if (!paused && !a.paused) throw new HttpError(409, "conflict", `${name} is not paused`);
    Object.assign(a, paused
      ? { paused: true, pausedBy: "user", pauseReason: null, pausedAt: nowIso() }
      : { paused: false, pausedBy: null, pauseReason: null, pausedAt: null });
    return structuredClone(a);
  }

  listRuns(automation, all, limit) {
    return this.runs
      .filter((r) => automation === undefined || r.automation === automation)
      .filter((r) => all || r.status !== "not_matched")
      .slice(0, limit)
      .map((r) => structuredClone(r));
  }

  // --- dry runs
  test(name, body) {
    const a = this.automation(name);
    const mails = body.raw !== undefined ? [parseRaw(body.raw, a.trigger.mailbox)] : this.inbox.slice(0, body.recent);
    return mails.map((mail) => this.dryRun(a, mail));
  }

  dryRun(a, mail) {
    const from = (mail.from ?? "").toLowerCase();
    const listed = a.trigger.senders.find((s) => (s.startsWith("@") ? from.endsWith(s.toLowerCase()) : s.toLowerCase() === from));
    const allowed = a.trigger.anySender || listed !== undefined;
    const gate = { allowed, detail: allowed ? (a.trigger.anySender ? "any sender" : `${listed} is listed`) : `${mail.from ?? "the sender"} is not listed` };
    const conditions = a.conditions.map((condition) => {
      const word = /contains "([^"]*)"/.exec(condition)?.[1] ?? "";
      const passed = mail.subject.toLowerCase().includes(word.toLowerCase());
      return { condition, passed, detail: passed ? null : `subject is “${mail.subject}”` };
    });
    const matched = allowed && conditions.every((c) => c.passed);
    const actions = matched
      ? a.actions.map((act) => ({
          type: act.type,
          summary: act.summary,
          preview: act.type === "reply" ? `To: ${mail.from}\nSubject: Re: ${mail.subject}\n\nThanks, it is on its way.` : `Task: File this invoice: ${mail.subject}`,
          skip: null,
        }))
      : [];
    return { email: mail, gate, conditions, matched, limit: null, actions };
  }

  // --- mailboxes and their sign-ins
  listMailboxes() {
    return this.mailboxes.map((m) => structuredClone(m));
  }

  mailbox(name) {
    const found = this.mailboxes.find((m) => m.name === name);
    if (!found) throw new HttpError(404, "not_found", `No mailbox named ${name}`);
    return found;
  }

  startSignIn(name, flow) {
    const box = this.mailbox(name);
    if (box.oauth === null) throw new HttpError(409, "conflict", `${name} signs in with a password`);
    if (name === "legacy") throw new HttpError(403, "forbidden", "Microsoft refused the sign-in: the tenant blocks new sign-ins");
    if (flow === "device" && box.oauth.provider !== "microsoft") {
      throw new HttpError(400, "bad_request", "flow: Google mailboxes sign in through the browser");
    }
    const id = `si-${randomBytes(5).toString("hex")}`;
    const lifetime = name === "archive" ? this.expireMs : 10 * 60000;
    const signIn = {
      id,
      mailbox: name,
      provider: box.oauth.provider,
      flow,
      state: "pending",
      url: flow === "browser" ? `https://accounts.example.com/o/oauth2/auth?client_id=${box.oauth.clientId}&state=${id}` : null,
      redirectUri: flow === "browser" ? "http://127.0.0.1:53682/oauth/callback" : null,
      userCode: flow === "device" ? "WDJB-MJHT" : null,
      verificationUri: flow === "device" ? "https://microsoft.example.com/devicelogin" : null,
      verificationUriComplete: null,
      expiresAt: new Date(Date.now() + lifetime).toISOString(),
      account: null,
      error: null,
      startedAt: Date.now(),
    };
    this.signIns.set(id, signIn);
    return this.view(signIn);
  }

  signIn(name, id) {
    const signIn = this.signIns.get(id);
    if (!signIn || signIn.mailbox !== name) throw new HttpError(404, "not_found", `No sign-in ${id} for ${name}`);
    if (signIn.state === "pending") {
      if (Date.now() >= Date.parse(signIn.expiresAt)) signIn.state = "expired";
      else if (signIn.flow === "device" && signIn.mailbox === "support" && Date.now() - signIn.startedAt >= this.deviceMs) {
        this.signedIn(signIn, "help@acme.example");
      }
    }
    return signIn;
  }

  signedIn(signIn, account) {
    signIn.state = "signed_in";
    signIn.account = account;
    const box = this.mailbox(signIn.mailbox);
    box.connected = true;
    box.oauth = { ...box.oauth, signedIn: true, account, refreshable: true, signedInAt: nowIso(), lastRefreshAt: nowIso(), lastError: null, accessTokenExpiresAt: new Date(Date.now() + 3600000).toISOString() };
  }

  view(signIn) {
    const { startedAt, ...record } = signIn;
    return { ...record };
  }

  getSignIn(name, id) {
    return this.view(this.signIn(name, id));
  }

  finishSignIn(name, id, redirectUrl) {
    const signIn = this.signIn(name, id);
    if (signIn.state !== "pending") throw new HttpError(409, "conflict", "This sign-in has ended");
    let url;
    try {
      url = new URL(redirectUrl);
    } catch {
      throw new HttpError(400, "bad_request", "redirectUrl: paste the whole address from the browser");
    }
    if (url.searchParams.get("state") !== id || !url.searchParams.get("code")) {
      throw new HttpError(400, "bad_request", "That address does not finish this sign-in");
    }
    this.signedIn(signIn, this.mailbox(name).address);
    return this.view(signIn);
  }

  cancelSignIn(name, id) {
    const signIn = this.signIn(name, id);
    if (signIn.state === "pending") signIn.state = "cancelled";
    return this.view(signIn);
  }

  oauthOf(name) {
    const box = this.mailbox(name);
    if (box.oauth === null) throw new HttpError(404, "not_found", `${name} has no OAuth sign-in`);
    return box;
  }

  signOut(name) {
    const box = this.oauthOf(name);
    box.oauth = { ...box.oauth, signedIn: false, account: null, refreshable: false, accessTokenExpiresAt: null, signedInAt: null };
    box.connected = false;
    return { ...box.oauth };
  }
}

// A pasted mail's From and Subject headers; anything else is kept out.
function parseRaw(raw, mailboxName) {
  const head = raw.split(/\r?\n\r?\n/, 1)[0];
  const header = (name) => new RegExp(`^${name}:[ \\t]*(.*)$`, "im").exec(head)?.[1]?.trim() ?? null;
  const fromLine = header("From");
  const address = fromLine === null ? null : (/<([^>]+)>/.exec(fromLine)?.[1] ?? fromLine).trim();
  const name = fromLine !== null && fromLine.includes("<") ? fromLine.slice(0, fromLine.indexOf("<")).trim().replace(/^"|"$/g, "") || null : null;
  return email({
    mailbox: mailboxName,
    uid: null,
    messageId: header("Message-ID"),
    from: address,
    fromName: name,
    subject: header("Subject") ?? "",
    date: null,
    size: Buffer.byteLength(raw),
  });
}
