// Guests, approvers, the owner's busy switch, paired phones and the hash-chained audit log.
// A pairing code finds its phone a few seconds after it is made (PELKROW_STANDIN_PAIR_MS;
// "never" keeps it waiting for good), so the wizard's watch for a new device has work to do.
import { createHash, randomBytes } from "node:crypto";
import { HttpError, nowIso } from "./json.js";

const AUDIT_START = "0".repeat(64);
const INVITE_MS = 24 * 3600 * 1000;
const PAIRING_MS = 10 * 60 * 1000;

export const GUEST_TERMS =
  "You run tasks on someone else's machine, after their own work. They can see your tasks and usage, and can pause, revoke or wipe your access.";

function hex(bytes) {
  return randomBytes(bytes).toString("hex");
}

function quotas(fields = {}) {
  return {
    gpuHoursPerDay: 2,
    tasksPerDay: 5,
    concurrentTasks: 1,
    maxTaskMinutes: 60,
    usdPerDay: 1,
    repoMaxMb: null,
    diskMaxMb: null,
    ...fields,
  };
}

function guestRecord(name, fields = {}) {
  const at = nowIso();
  return {
    id: `g_${hex(5)}`,
    name,
    role: "guest",
    state: "invited",
    createdAt: at,
    acceptedAt: null,
    termsVersion: null,
    quotas: quotas(),
    claude: { useOwnerSubscription: false, ownLoginAt: null, mode: "none" },
    approverScope: null,
    devices: 0,
    usage: { day: at.slice(0, 10), tasksStarted: 0, gpuMs: 0, spendUsd: 0, running: 0, queued: 0, totalTasks: 0 },
    queue: { position: null, estimatedStartAt: null, parkedUntil: null, reason: null },
    revokedAt: null,
    wipedAt: null,
    ...fields,
  };
}

export class SharingState {
  constructor(env = process.env) {
    const pairMs = env.PELKROW_STANDIN_PAIR_MS ?? "4000";
    this.pairAfterMs = pairMs === "never" ? Infinity : Number(pairMs);
    this.audit = [];
    this.sharing = {
      busy: false,
      busyUntil: null,
      busyHours: false,
      guestHours: ["22:00-07:00"],
      idleMinutes: 20,
      ownerActiveAt: nowIso(),
      guestWindowOpen: true,
      reason: "you have been idle for 20 minutes",
      policyCeiling: { draftPrs: true, merges: false, deploys: false, autonomous: false },
    };
    const later = new Date(Date.now() + 3 * 3600 * 1000).toISOString();
    this.guests = [
      guestRecord("Sam", {
        state: "active",
        acceptedAt: nowIso(),
        termsVersion: 1,
        devices: 1,
        quotas: quotas({ repoMaxMb: 500, diskMaxMb: null }),
        claude: { useOwnerSubscription: false, ownLoginAt: null, mode: "own_login" },
        usage: { day: nowIso().slice(0, 10), tasksStarted: 3, gpuMs: 2_700_000, spendUsd: 0.42, running: 1, queued: 1, totalTasks: 12 },
        queue: { position: 1, estimatedStartAt: later, parkedUntil: null, reason: "waits for your work to finish" },
      }),
      guestRecord("Robin", {
        role: "approver",
        state: "active",
        acceptedAt: nowIso(),
        devices: 2,
        approverScope: { repos: ["standin/demo"], actions: ["deliver_branch"] },
      }),
    ];
    this.devices = [
      { id: `dev-${hex(4)}`, name: "Old tablet", pairedAt: nowIso(), lastSeenAt: null, revokedAt: null, push: true, highRiskApprovals: true, guestId: null },
    ];
    this.pairings = [];
    this.record("sharing.started", { guests: this.guests.length });
  }

  // --- the audit log: each entry hashes the one before it
  record(type, data) {
    const prevHash = this.audit.length === 0 ? AUDIT_START : this.audit[this.audit.length - 1].hash;
    const entry = { seq: this.audit.length + 1, at: nowIso(), type, data };
    const hash = createHash("sha256").update(prevHash).update(JSON.stringify(entry)).digest("hex");
    this.audit.push({ ...entry, prevHash, hash });
  }

  auditAfter(since, limit) {
    return this.audit.filter((e) => e.seq > since).slice(0, limit);
  }

  // --- guests
  list() {
    return { guests: this.guests.map((g) => structuredClone(g)), sharing: { ...this.sharing } };
  }

  guest(id) {
    const guest = this.guests.find((g) => g.id === id);
    if (!guest) throw new HttpError(404, "not_found", `No guest ${id}`);
    return guest;
  }

  invite(guest) {
    const invite = {
      guest: structuredClone(guest),
      uri: `pelkrow://join/${hex(4)}?code=${hex(24)}&name=${encodeURIComponent(guest.name)}`,
      expiresAt: new Date(Date.now() + INVITE_MS).toISOString(),
      terms: GUEST_TERMS,
      termsVersion: 1,
    };
    this.record("guest.invited", { guest: guest.id });
    return invite;
  }

  create(name) {
    const guest = guestRecord(name);
    this.guests.push(guest);
    return this.invite(guest);
  }

  reinvite(id) {
    const guest = this.guest(id);
    if (guest.state === "revoked") throw new HttpError(409, "conflict", `${guest.name} was revoked`);
    return this.invite(guest);
  }

  setState(id, state) {
    const guest = this.guest(id);
    if (guest.state === "revoked") throw new HttpError(409, "conflict", `${guest.name} was revoked`);
    if (state === "paused" && guest.state === "paused") throw new HttpError(409, "conflict", `${guest.name} is already paused`);
    if (state === "active" && guest.state !== "paused") throw new HttpError(409, "conflict", `${guest.name} is not paused`);
    guest.state = state;
    this.record(`guest.${state === "paused" ? "paused" : "resumed"}`, { guest: id });
    return structuredClone(guest);
  }

  revoke(id) {
    const guest = this.guest(id);
    if (guest.state !== "revoked") {
      guest.state = "revoked";
      guest.revokedAt = nowIso();
      guest.devices = 0;
      guest.usage.running = 0;
      guest.queue = { position: null, estimatedStartAt: null, parkedUntil: null, reason: null };
      this.record("guest.revoked", { guest: id });
    }
    return structuredClone(guest);
  }

  wipe(id) {
    const guest = this.guest(id);
    this.revoke(id);
    if (guest.wipedAt === null) {
      guest.wipedAt = nowIso();
      this.record("guest.wiped", { guest: id });
    }
    return structuredClone(guest);
  }

  setClaude(id, useOwner, confirmName) {
    const guest = this.guest(id);
    if (guest.role !== "guest") throw new HttpError(409, "conflict", "Only guests run Claude steps");
    if (useOwner && confirmName !== guest.name) {
      throw new HttpError(400, "bad_request", `confirmName: type the guest's name (${guest.name}) exactly`);
    }
    guest.claude = {
      ...guest.claude,
      useOwnerSubscription: useOwner,
      mode: useOwner ? "owner" : guest.claude.ownLoginAt !== null ? "own_login" : "none",
    };
    this.record("guest.claude", { guest: id, useOwnerSubscription: useOwner });
    return structuredClone(guest);
  }

  setBusy(busy, minutes) {
    this.sharing.busy = busy;
    this.sharing.busyUntil = busy && minutes !== undefined ? new Date(Date.now() + minutes * 60000).toISOString() : null;
    this.sharing.guestWindowOpen = !busy;
    this.sharing.reason = busy ? "you are busy" : "you have been idle for 20 minutes";
    this.record("sharing.busy", { busy });
    return { ...this.sharing };
  }

  // --- phones: a code made now pairs a phone once the pairing delay has passed
  createPairing() {
    const pairing = {
      uri: `pelkrow://pair?relay=relay.standin.invalid&sid=sup-standin&key=${hex(32)}`,
      supervisorId: "sup-standin",
      relay: "https://relay.standin.invalid",
      expiresAt: new Date(Date.now() + PAIRING_MS).toISOString(),
    };
    this.pairings.push({ ...pairing, madeAt: Date.now(), used: false });
    return pairing;
  }

  listDevices() {
    const now = Date.now();
    for (const pairing of this.pairings) {
      if (!pairing.used && now - pairing.madeAt >= this.pairAfterMs && now < Date.parse(pairing.expiresAt)) {
        pairing.used = true;
        this.devices.push({
          id: `dev-${hex(4)}`,
          name: "Pixel phone",
          pairedAt: nowIso(),
          lastSeenAt: nowIso(),
          revokedAt: null,
          push: true,
          highRiskApprovals: true,
          guestId: null,
        });
        this.record("device.paired", { device: this.devices[this.devices.length - 1].id });
      }
    }
    return this.devices.map((d) => ({ ...d }));
  }

  revokeDevice(id) {
    const device = this.devices.find((d) => d.id === id);
    if (!device) throw new HttpError(404, "not_found", `No device ${id}`);
    if (device.revokedAt === null) {
      device.revokedAt = nowIso();
      this.record("device.revoked", { device: id });
    }
    return { ...device };
  }
}
