// The helpdesk: two desks (one with a mailbox), tickets with threads, drafted replies that
// wait for a helpdesk_reply approval, notes, escalation to a task, and contacts with export
// and erasure. PELKROW_STANDIN_TICKETS seeds that many tickets (for the list bench).
// Every change publishes ticket.changed, so the console reloads what it shows.
import { randomBytes } from "node:crypto";
import { DEMO_REPO } from "./catalog.js";
import { HttpError, nowIso } from "./json.js";
import { newTask } from "./state.js";

const DRAFT_MS = 1200;
const ACTIVE = new Set(["new", "open", "pending"]);
const STATUSES = ["new", "open", "pending", "solved", "closed"];
const PRIORITIES = ["low", "normal", "high", "urgent"];
const TAG = /^[a-z0-9][a-z0-9_-]{0,39}$/;
export const EXPORT_FORMAT = "pelkrow.contact-export.v1";

const shortId = (prefix) => `${prefix}${randomBytes(5).toString("hex")}`;
const ago = (minutes) => new Date(Date.now() - minutes * 60000).toISOString();

function bad(message) {
  return new HttpError(400, "bad_request", message);
}

function text(body, name, { min = 0, max, required = false }) {
  const value = body?.[name];
  if (value === undefined) {
    if (required) throw bad(`${name}: required`);
    return undefined;
  }
  if (typeof value !== "string") throw bad(`${name}: must be text`);
  const trimmed = value.trim();
  if (trimmed.length < min || trimmed.length > max) throw bad(`${name}: must be ${min} to ${max} characters`);
  return trimmed;
}

function tagList(value) {
  if (!Array.isArray(value) || value.length > 20) throw bad("tags: at most 20 tags");
  return value.map((tag, i) => {
    const clean = typeof tag === "string" ? tag.trim().toLowerCase() : "";
    if (!TAG.test(clean)) throw bad(`tags.${i}: lowercase letters, digits, "-" and "_"`);
    return clean;
  });
}

export class Helpdesk {
  constructor(state, events, env = process.env) {
    this.state = state;
    this.events = events;
    this.desks = [
      { name: "support", mailbox: "support", address: "help@acme.example", repo: DEMO_REPO, autoSend: "shadow", shadowMatches: 3, autoSendLive: false },
      { name: "internal", mailbox: null, address: null, repo: null, autoSend: "off", shadowMatches: 0, autoSendLive: false },
    ];
    this.assignees = [
      { id: "owner", name: "You" },
      { id: "approver:robin", name: "Robin" },
    ];
    this.contacts = [];
    this.tickets = [];
    this.messages = new Map(); // ticket id -> messages, oldest first
    this.number = 0;
    this.seed(Number(env.PELKROW_STANDIN_TICKETS ?? "4"));
    // Replies are sent or dropped when their approval is decided.
    if (typeof state.decide === "function") {
      const decide = state.decide.bind(state);
      state.decide = (approval, decision, reason) => {
        decide(approval, decision, reason);
        if (approval.action === "helpdesk_reply") this.decided(approval.id, decision);
      };
    }
  }

  // --- seeding
  seed(count) {
    const samples = [
      { subject: "Refund for order 1042", name: "Dana Reyes", email: "dana@customer.example", text: "The parcel never arrived. Can I get a refund?", priority: "high", tags: ["billing"] },
      { subject: "Login link does not work", name: "Lee Park", email: "lee@customer.example", text: "The link says it expired.", priority: "normal", tags: [] },
      { subject: "Weird formatting in my invoice", name: null, email: "kim@customer.example", text: "My invoice shows <b>bold</b> and <script>alert('x')</script> and <img src=x onerror=alert(1)> in it.", priority: "low", tags: ["billing"] },
      { subject: "Feature idea: dark mode for the portal", name: "Ola", email: "ola@customer.example", text: "Please add dark mode.", priority: "normal", tags: ["ideas"], desk: "internal" },
    ];
    for (let i = 0; i < count; i++) {
      const sample = samples[i % samples.length];
      const n = Math.floor(i / samples.length);
      this.open({
        desk: sample.desk ?? "support",
        subject: n === 0 ? sample.subject : `${sample.subject} (${n + 1})`,
        email: n === 0 ? sample.email : sample.email.replace("@", `+${n}@`),
        name: sample.name,
        text: sample.text,
        priority: sample.priority,
        tags: sample.tags,
        at: ago(5 + i),
        quiet: true,
      });
    }
    // The first ticket has a drafted reply waiting for approval.
    if (this.tickets.length > 0) {
      const first = this.tickets[this.tickets.length - 1];
      this.addReply(first, "Sorry about that, Dana. We have refunded order 1042; it shows on your card in 3 to 5 days.", { shadow: true, quiet: true });
    }
  }

  contactFor(email, name) {
    let contact = this.contacts.find((c) => c.emails.includes(email) && c.erasedAt === null);
    if (!contact) {
      const at = nowIso();
      contact = { id: shortId("c-"), name: name ?? null, emails: [email], ticketCount: 0, createdAt: at, updatedAt: at, erasedAt: null };
      this.contacts.push(contact);
    }
    return contact;
  }

  open({ desk, subject, email, name, text: body, priority = "normal", tags = [], at = nowIso(), quiet = false }) {
    const deskRecord = this.desk(desk);
    const contact = this.contactFor(email, name);
    contact.ticketCount += 1;
    this.number += 1;
    const ticket = {
      id: shortId("tk-"),
      number: this.number,
      desk,
      subject,
      status: "new",
      priority,
      requester: { contactId: contact.id, name: contact.name, email },
      assignee: null,
      tags,
      mailbox: deskRecord.mailbox,
      messageCount: 0,
      pendingReply: false,
      escalationTaskId: null,
      lastMessageAt: at,
      createdAt: at,
      updatedAt: at,
      erased: false,
    };
    this.tickets.unshift(ticket);
    this.messages.set(ticket.id, []);
    this.addMessage(ticket, { kind: "inbound", authorName: name ?? null, from: email, to: deskRecord.address ? [deskRecord.address] : [], subject, text: body, createdAt: at });
    if (!quiet) this.changed(ticket, "created");
    return ticket;
  }

  addMessage(ticket, fields) {
    const message = {
      id: shortId("m-"),
      ticketId: ticket.id,
      kind: "inbound",
      author: null,
      authorName: null,
      from: null,
      to: [],
      cc: [],
      subject: ticket.subject,
      text: "",
      messageId: null,
      automatic: false,
      attachments: [],
      reply: null,
      createdAt: nowIso(),
      ...fields,
    };
    this.messages.get(ticket.id).push(message);
    ticket.messageCount += 1;
    ticket.lastMessageAt = message.createdAt;
    ticket.updatedAt = nowIso();
    return message;
  }

  addReply(ticket, body, { shadow = false, quiet = false, instructions = null } = {}) {
    const message = this.addMessage(ticket, {
      kind: "outbound",
      author: "pelkrow",
      authorName: null,
      from: this.desk(ticket.desk).address,
      to: ticket.requester?.email ? [ticket.requester.email] : [],
      subject: `Re: ${ticket.subject}`,
      text: body ?? "",
      reply: {
        status: body === null ? "drafting" : "pending",
        approvalId: null,
        taskId: null,
        shadow,
        auto: false,
        suggestedStatus: "pending",
        suggestedTags: [],
        instructions,
        error: null,
        sentAt: null,
      },
    });
    if (body !== null) this.askApproval(ticket, message);
    ticket.pendingReply = true;
    if (!quiet) this.changed(ticket, "reply_drafted");
    return message;
  }

  // Every approval belongs to a task: a reply waits on its drafting task's, and an edited reply
  // asks again on the same task.
  askApproval(ticket, message) {
    message.reply.taskId ??= this.replyTask(ticket).id;
    const approval = this.state.addApproval(message.reply.taskId, "helpdesk_reply", "low", `Reply to ${ticket.requester?.email ?? "the customer"} on #${ticket.number}`);
    message.reply.approvalId = approval.id;
  }

  // The helpdesk task that drafted a reply; the decision on its approval ends it.
  replyTask(ticket) {
    const task = newTask(this.state.tasks.length + 1, {
      title: `Reply on #${ticket.number}: ${ticket.subject}`.slice(0, 200),
      prompt: `Draft a reply to ticket #${ticket.number}: ${ticket.subject}`,
      repo: this.desk(ticket.desk).repo ?? DEMO_REPO,
      source: "helpdesk",
      state: "awaiting_approval",
    });
    const run = this.state.addTask(task);
    run.beat = Infinity; // nothing scripted: it waits for the decision
    run.waiting = "approval";
    return task;
  }

  decided(approvalId, decision) {
    for (const ticket of this.tickets) {
      const message = this.messages.get(ticket.id).find((m) => m.reply?.approvalId === approvalId);
      if (!message || message.reply.status !== "pending") continue;
      if (decision === "approve") {
        message.reply.status = "sent";
        message.reply.sentAt = nowIso();
        ticket.status = message.reply.suggestedStatus ?? "pending";
      } else {
        message.reply.status = "rejected";
      }
      ticket.pendingReply = false;
      ticket.updatedAt = nowIso();
      this.changed(ticket, decision === "approve" ? "reply_sent" : "reply_rejected");
    }
  }

  changed(ticket, change) {
    this.events.publish("ticket.changed", {
      ticketId: ticket.id,
      number: ticket.number,
      desk: ticket.desk,
      assignee: ticket.assignee,
      status: ticket.status,
      change,
      by: "you",
    });
  }

  // --- reads
  desk(name) {
    const desk = this.desks.find((d) => d.name === name);
    if (!desk) throw bad(`desk: no desk named ${name}`);
    return desk;
  }

  ticket(id) {
    const ticket = this.tickets.find((t) => t.id === id);
    if (!ticket) throw new HttpError(404, "not_found", `No ticket ${id}`);
    return ticket;
  }

  list(query) {
    const status = query.get("status") ?? "active";
    if (![...STATUSES, "active", "all"].includes(status)) throw bad("status: not a ticket status");
    const desk = query.get("desk");
    const assignee = query.get("assignee");
    const q = (query.get("q") ?? "").trim().toLowerCase();
    const limitText = query.get("limit") ?? "200";
    const limit = /^\d+$/.test(limitText) ? Number(limitText) : NaN;
    if (!(limit >= 1 && limit <= 500)) throw bad("limit: a whole number from 1 to 500");
    const tickets = this.tickets.filter((t) => {
      if (status === "active" ? !ACTIVE.has(t.status) : status !== "all" && t.status !== status) return false;
      if (desk !== null && t.desk !== desk) return false;
      if (assignee === "me" && t.assignee !== "owner") return false;
      if (assignee === "none" && t.assignee !== null) return false;
      if (assignee !== null && assignee !== "me" && assignee !== "none" && t.assignee !== assignee) return false;
      if (q === "") return true;
      if (/^#\d+$/.test(q)) return `#${t.number}` === q;
      const words = [t.subject, t.requester?.name ?? "", t.requester?.email ?? "", ...t.tags].join("\n").toLowerCase();
      return words.includes(q);
    });
    return { tickets: tickets.slice(0, limit).map((t) => structuredClone(t)), desks: this.desks.map((d) => ({ ...d })), assignees: this.assignees.map((a) => ({ ...a })) };
  }

  thread(id) {
    const ticket = this.ticket(id);
    const contact = ticket.requester ? this.contacts.find((c) => c.id === ticket.requester.contactId) ?? null : null;
    return { ticket: structuredClone(ticket), messages: structuredClone(this.messages.get(id)), contact: contact && { ...contact } };
  }

  // The ticket and the exact reply that a helpdesk_reply approval sends.
  replyPreview(approvalId) {
    for (const ticket of this.tickets) {
      const message = this.messages.get(ticket.id).find((m) => m.reply?.approvalId === approvalId);
      if (message) return { ticket: structuredClone(ticket), message: structuredClone(message) };
    }
    throw new HttpError(404, "not_found", `No ticket reply waits on approval ${approvalId}`);
  }

  // --- changes
  create(body) {
    const desk = text(body, "desk", { min: 1, max: 64, required: true });
    const email = text(body, "email", { min: 3, max: 320, required: true });
    if (!/^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email)) throw bad("email: an e-mail address");
    const ticket = this.open({
      desk,
      subject: text(body, "subject", { min: 1, max: 300, required: true }),
      email,
      name: text(body, "name", { max: 200 }) || null,
      text: text(body, "text", { min: 1, max: 50000, required: true }),
      priority: this.choice(body.priority ?? "normal", PRIORITIES, "priority"),
      tags: body.tags === undefined ? [] : tagList(body.tags),
    });
    return this.thread(ticket.id);
  }

  choice(value, values, name) {
    if (!values.includes(value)) throw bad(`${name}: one of ${values.join(", ")}`);
    return value;
  }

  live(id) {
    const ticket = this.ticket(id);
    if (ticket.erased) throw new HttpError(409, "conflict", "This ticket's contact was erased");
    return ticket;
  }

  update(id, body) {
    const ticket = this.live(id);
    const keys = ["status", "priority", "assignee", "tags"].filter((k) => body?.[k] !== undefined);
    if (keys.length === 0) throw bad("nothing to change");
    if (body.status !== undefined) ticket.status = this.choice(body.status, STATUSES, "status");
    if (body.priority !== undefined) ticket.priority = this.choice(body.priority, PRIORITIES, "priority");
    if (body.assignee !== undefined) {
      if (body.assignee !== null && !this.assignees.some((a) => a.id === body.assignee)) throw bad("assignee: not an assignee");
      ticket.assignee = body.assignee;
    }
    if (body.tags !== undefined) ticket.tags = tagList(body.tags);
    ticket.updatedAt = nowIso();
    this.changed(ticket, "updated");
    return structuredClone(ticket);
  }

  note(id, body) {
    const ticket = this.live(id);
    this.addMessage(ticket, { kind: "note", author: "owner", authorName: null, text: text(body, "text", { min: 1, max: 20000, required: true }) });
    this.changed(ticket, "note");
    return this.thread(id);
  }

  waiting(ticket) {
    return this.messages.get(ticket.id).find((m) => m.kind === "outbound" && ["drafting", "pending"].includes(m.reply?.status));
  }

  draft(id, body) {
    const ticket = this.live(id);
    if (ticket.mailbox === null) throw new HttpError(409, "conflict", "This ticket's desk has no mailbox");
    if (this.waiting(ticket)) throw new HttpError(409, "conflict", "A reply already waits for approval");
    const own = text(body, "text", { min: 1, max: 50000 });
    const instructions = text(body, "instructions", { max: 4000 }) || null;
    if (own !== undefined) {
      const message = this.addReply(ticket, own, { instructions });
      message.author = "owner";
      return this.thread(id);
    }
    const message = this.addReply(ticket, null, { instructions });
    setTimeout(() => {
      if (message.reply.status !== "drafting") return;
      const name = ticket.requester?.name ?? "there";
      message.text = `Hello ${name},\n\nThanks for writing. ${instructions ? `(${instructions}) ` : ""}We are on it and will follow up shortly.\n\n-- The Acme team`;
      message.reply.status = "pending";
      this.askApproval(ticket, message);
      this.changed(ticket, "reply_drafted");
    }, DRAFT_MS).unref?.();
    return this.thread(id);
  }

  edit(id, messageId, body) {
    const ticket = this.live(id);
    const message = this.messages.get(id).find((m) => m.id === messageId);
    if (!message || message.reply?.status !== "pending") throw new HttpError(409, "conflict", "This reply no longer waits for approval");
    message.text = text(body, "text", { min: 1, max: 50000, required: true });
    // The edit replaces the approval: the old one is refused, a new one asked for.
    const old = this.state.approvals.find((a) => a.id === message.reply.approvalId && a.status === "pending");
    if (old) {
      message.reply.approvalId = null;
      this.state.decide(old, "reject", "Replaced by an edited reply");
    }
    this.askApproval(ticket, message);
    this.changed(ticket, "reply_drafted");
    return this.thread(id);
  }

  escalate(id) {
    const ticket = this.live(id);
    if (ticket.escalationTaskId !== null) throw new HttpError(409, "conflict", "This ticket already has a fix task");
    const task = this.state.createTask({
      prompt: `Fix what ticket #${ticket.number} reports: ${ticket.subject}`,
      repo: this.desk(ticket.desk).repo ?? DEMO_REPO,
      title: `Fix: ${ticket.subject}`.slice(0, 200),
      priority: 2,
      checks: [],
      mode: "auto_edit",
      labels: [],
      inputs: {},
    });
    ticket.escalationTaskId = task.id;
    this.changed(ticket, "escalated");
    return { ticket: structuredClone(ticket), taskId: task.id };
  }

  // --- contacts
  listContacts(query) {
    const q = (query.get("q") ?? "").trim().toLowerCase();
    return this.contacts
      .filter((c) => q === "" || [c.name ?? "", ...c.emails].join("\n").toLowerCase().includes(q))
      .map((c) => ({ ...c, emails: [...c.emails] }));
  }

  contact(id) {
    const contact = this.contacts.find((c) => c.id === id);
    if (!contact) throw new HttpError(404, "not_found", `No contact ${id}`);
    return contact;
  }

  exportContact(id) {
    const contact = this.contact(id);
    const tickets = this.tickets
      .filter((t) => t.requester?.contactId === id)
      .map((t) => ({
        ticket: structuredClone(t),
        messages: this.messages.get(t.id).map((m) => ({
          ...structuredClone(m),
          attachments: m.attachments.map((a) => ({ ...a, base64: "" })),
        })),
      }));
    return { format: EXPORT_FORMAT, exportedAt: nowIso(), contact: { ...contact, emails: [...contact.emails] }, tickets };
  }

  eraseContact(id) {
    const contact = this.contact(id);
    let tickets = 0;
    let messages = 0;
    for (const ticket of this.tickets.filter((t) => t.requester?.contactId === id)) {
      tickets += 1;
      messages += this.messages.get(ticket.id).length;
      this.messages.set(ticket.id, []);
      Object.assign(ticket, { erased: true, requester: null, subject: "(erased)", messageCount: 0, pendingReply: false, tags: [] });
      this.changed(ticket, "erased");
    }
    Object.assign(contact, { name: null, emails: [], erasedAt: nowIso(), updatedAt: nowIso() });
    return { contact: { ...contact, emails: [] }, tickets, messages, attachments: 0 };
  }
}
