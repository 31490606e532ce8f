// The stand-in's whole world, in memory: the stop-all switch, worker slots,
// tasks and approvals. Every change is published on the event stream.
import { randomUUID } from "node:crypto";
import { nowIso } from "./json.js";

export class State {
  constructor(events, { workerSlots = 2, actor = "you" } = {}) {
    this.events = events;
    this.actor = actor;
    this.killSwitch = { engaged: false, engagedAt: null, by: null };
    this.workers = Array.from({ length: workerSlots }, (_, i) => ({ slot: i + 1, paused: false, taskId: null }));
    this.tasks = []; // newest first
    this.approvals = []; // newest first
  }

  // --- stop-all switch (StopAllState)
  killSwitchState() {
    return { ...this.killSwitch };
  }

  setKillSwitch(engaged) {
    if (engaged !== this.killSwitch.engaged) {
      this.killSwitch = engaged
        ? { engaged: true, engagedAt: nowIso(), by: this.actor }
        : { engaged: false, engagedAt: null, by: null };
      this.events.publish("killswitch.changed", { state: this.killSwitchState() });
    }
    return this.killSwitchState();
  }

  // --- worker slots (Workers)
  workersState() {
    const workers = this.workers.map((w) => ({ ...w }));
    return { workers, allPaused: workers.length > 0 && workers.every((w) => w.paused) };
  }

  setPaused(paused, slot) {
    const targets = slot === undefined ? this.workers : this.workers.filter((w) => w.slot === slot);
    let changed = false;
    for (const w of targets) {
      if (w.paused !== paused) {
        w.paused = paused;
        changed = true;
      }
    }
    if (changed) this.events.publish("workers.changed", { state: this.workersState(), by: this.actor });
    return this.workersState();
  }

  hasSlot(slot) {
    return this.workers.some((w) => w.slot === slot);
  }

  // --- tasks (Task) and approvals (Approval)
  listTasks(state) {
    return state === undefined ? [...this.tasks] : this.tasks.filter((t) => t.state === state);
  }

  listApprovals(status) {
    return status === undefined ? [...this.approvals] : this.approvals.filter((a) => a.status === status);
  }

  // A task waiting for the user, with its pending approval.
  addPendingApproval() {
    const at = nowIso();
    const n = this.tasks.length + 1;
    const task = {
      id: `task-${randomUUID()}`,
      title: `Stand-in task ${n}`,
      prompt: `Stand-in task ${n}, waiting for an approval`,
      repo: "standin/demo",
      source: "manual",
      state: "awaiting_approval",
      stateReason: "waiting for approval",
      priority: 2,
      checks: [],
      branch: `standin/task-${n}`,
      ticket: null,
      pullRequest: null,
      mode: "auto_edit",
      reviewOf: null,
      base: null,
      createdAt: at,
      updatedAt: at,
    };
    const approval = {
      id: `approval-${randomUUID()}`,
      taskId: task.id,
      action: "deliver_branch",
      risk: "low",
      summary: `Deliver branch ${task.branch}`,
      status: "pending",
      reason: null,
      decidedBy: null,
      decidedAt: null,
      createdAt: at,
    };
    this.tasks.unshift(task);
    this.approvals.unshift(approval);
    this.events.publish("task.created", { task: { ...task } });
    this.events.publish("approval.requested", { approval: { ...approval } });
    return approval;
  }

  // Decides one approval; its task moves on (done on approval, cancelled on rejection).
  decideApproval(id, decision, reason) {
    const approval = this.approvals.find((a) => a.id === id);
    if (!approval) return { missing: true };
    if (approval.status !== "pending") return { conflict: true, approval: { ...approval } };
    const at = nowIso();
    approval.status = decision === "approve" ? "approved" : "rejected";
    approval.reason = decision === "reject" ? reason : null;
    approval.decidedBy = this.actor;
    approval.decidedAt = at;
    this.events.publish("approval.decided", { approval: { ...approval } });
    const task = this.tasks.find((t) => t.id === approval.taskId);
    if (task && task.state === "awaiting_approval") {
      const from = task.state;
      task.state = decision === "approve" ? "done" : "cancelled";
      task.stateReason = decision === "approve" ? null : reason;
      task.updatedAt = at;
      this.events.publish("task.state_changed", { taskId: task.id, from, to: task.state, reason: task.stateReason });
    }
    return { approval: { ...approval } };
  }

  // Makes exactly `count` approvals pending: adds new ones, or approves the oldest extras.
  holdPendingApprovals(count) {
    let pending = this.listApprovals("pending");
    for (let i = pending.length; i < count; i++) this.addPendingApproval();
    pending = this.listApprovals("pending");
    for (const extra of pending.slice(count).reverse()) this.decideApproval(extra.id, "approve");
    return this.listApprovals("pending");
  }
}
