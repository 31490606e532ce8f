// The stand-in's whole world, in memory: the stop-all switch, worker slots,
// tasks with their runs, approvals and the fixed catalog. Every change is
// published on the event stream.
import { randomUUID } from "node:crypto";
import { standinAutomations } from "./automations.js";
import { Catalog, DEMO_REPO } from "./catalog.js";
import { HttpError, nowIso } from "./json.js";
import { TaskRun, isTerminal } from "./task-run.js";

export class State {
  constructor(events, { workerSlots = 2, actor = "you", stepMs = 250 } = {}) {
    this.events = events;
    this.actor = actor;
    this.stepMs = stepMs; // time between beats of a task's run; 0: only POST /__standin/tasks/:id/advance
    this.catalog = new Catalog(nowIso());
    this.runs = new Map(); // task id -> TaskRun
    this.artifactContents = new Map(); // artifact id -> text
    this.killSwitch = { engaged: false, engagedAt: null, by: null };
    this.workers = Array.from({ length: workerSlots }, (_, i) => ({ slot: i + 1, paused: false, taskId: null }));
    this.tasks = []; // newest first
    this.approvals = []; // newest first
    this.automations = standinAutomations();
  }

  // --- automation notices (what a notify action of a run announces)
  automationNotice(name, { title, message }) {
    if (!this.automations.some((a) => a.name === name)) {
      throw new HttpError(404, "not_found", `No automation named ${name}`);
    }
    if (typeof title !== "string" || typeof message !== "string" || title.length > 1000 || message.length > 10000) {
      throw new HttpError(400, "bad_request", "title and message must be texts (up to 1000 and 10000 characters)");
    }
    return this.events.publish("automation.notice", { automation: name, runId: null, title, message });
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

  // New work starts only on a free slot that is not paused, and never while everything is stopped.
  canStartWork() {
    return !this.killSwitch.engaged && this.workers.some((w) => !w.paused && w.taskId === null);
  }

  takeSlot(taskId) {
    const free = this.workers.find((w) => !w.paused && w.taskId === null);
    if (!free) return;
    free.taskId = taskId;
    this.events.publish("workers.changed", { state: this.workersState(), by: null });
  }

  releaseSlot(taskId) {
    const held = this.workers.find((w) => w.taskId === taskId);
    if (!held) return;
    held.taskId = null;
    this.events.publish("workers.changed", { state: this.workersState(), by: null });
  }

  // --- tasks (Task) and approvals (Approval)
  listTasks(state) {
    return (state === undefined ? this.tasks : this.tasks.filter((t) => t.state === state)).map((t) => ({ ...t }));
  }

  listApprovals(status) {
    return (status === undefined ? this.approvals : this.approvals.filter((a) => a.status === status)).map((a) => ({
      ...a,
    }));
  }

  // A new task from a checked createTask body; its run starts at once.
  createTask(request) {
    if (!this.catalog.repos.some((r) => r.name === request.repo)) {
      throw new HttpError(400, "bad_request", `repo: unknown repo ${request.repo}`);
    }
    const title = request.title ?? clip(firstLine(request.prompt) || `Playbook ${request.playbook}`, 80);
    const task = newTask(this.tasks.length + 1, {
      title,
      prompt: request.prompt,
      repo: request.repo,
      priority: request.priority,
      checks: request.checks,
      mode: request.mode,
      labels: request.labels,
      playbook: request.playbook === undefined ? null : { name: request.playbook, inputs: request.inputs, area: null, preset: null },
    });
    const run = this.addTask(task);
    run.schedule();
    return { ...task };
  }

  addTask(task) {
    const run = new TaskRun(this, task);
    this.tasks.unshift(task);
    this.runs.set(task.id, run);
    this.events.publish("task.created", { task: { ...task } });
    return run;
  }

  run(id) {
    const run = this.runs.get(id);
    if (!run) throw new HttpError(404, "not_found", `No task ${id}`);
    return run;
  }

  // A run the user can still act on.
  liveRun(id) {
    const run = this.run(id);
    if (isTerminal(run.task.state)) throw new HttpError(409, "conflict", `Task ${id} has ended`);
    return run;
  }

  taskDetail(id) {
    const run = this.run(id);
    return {
      task: { ...run.task },
      steps: run.steps.map((s) => ({ ...s })),
      artifacts: run.artifacts.map((a) => ({ ...a })),
      approvals: this.listApprovals().filter((a) => a.taskId === id),
    };
  }

  pauseTask(id, how) {
    const run = this.liveRun(id);
    if (run.paused) throw new HttpError(409, "conflict", `Task ${id} is already paused`);
    run.pause(how);
    return { ...run.task };
  }

  resumeTask(id) {
    const run = this.liveRun(id);
    if (!run.paused) throw new HttpError(409, "conflict", `Task ${id} is not paused`);
    run.resume();
    return { ...run.task };
  }

  cancelTask(id) {
    const run = this.liveRun(id);
    run.cancel(`Cancelled by ${this.actor}`);
    return { ...run.task };
  }

  // Answers the task's question: its pending question approval is approved with the
  // answer as its reason, and the run goes on.
  answerTask(id, answer) {
    const run = this.liveRun(id);
    if (run.waiting !== "answer") throw new HttpError(409, "conflict", `Task ${id} is not waiting for an answer`);
    for (const a of this.approvals) {
      if (a.taskId === id && a.action === "answer_question" && a.status === "pending") this.decide(a, "approve", answer);
    }
    run.answer(answer);
    return { ...run.task };
  }

  steerTask(id, message, when) {
    return this.liveRun(id).steer(message, when);
  }

  cancelFollowUp(id, followUpId) {
    const run = this.liveRun(id);
    if (!run.cancelFollowUp(followUpId)) {
      throw new HttpError(409, "conflict", `Follow-up ${followUpId} is no longer queued`);
    }
    return run.followUps.map((f) => ({ ...f }));
  }

  // Moves a task one beat on (for tests that run with ticks turned off).
  advanceTask(id) {
    const run = this.run(id);
    if (!run.advance()) throw new HttpError(409, "conflict", `Task ${id} cannot move on now`);
    return { ...run.task };
  }

  artifactContent(id) {
    const content = this.artifactContents.get(id);
    if (content === undefined) throw new HttpError(404, "not_found", `No artifact ${id}`);
    return content;
  }

  addApproval(taskId, action, risk, summary) {
    const approval = {
      id: `approval-${randomUUID()}`,
      taskId,
      action,
      risk,
      summary,
      status: "pending",
      reason: null,
      decidedBy: null,
      decidedAt: null,
      createdAt: nowIso(),
    };
    this.approvals.unshift(approval);
    this.events.publish("approval.requested", { approval: { ...approval } });
    return approval;
  }

  // A task waiting for the user, with its pending approval.
  addPendingApproval() {
    const task = newTask(this.tasks.length + 1, { state: "awaiting_approval", stateReason: "waiting for approval" });
    task.prompt = `${task.title}, waiting for an approval`;
    const run = this.addTask(task);
    run.beat = Infinity; // held tasks have no script to run
    run.waiting = "approval";
    return this.addApproval(task.id, "deliver_branch", "low", `Deliver branch ${task.branch}`);
  }

  // Decides one approval; its task moves on (done on approval, cancelled on rejection).
  // A question goes on either way: approved without an answer, or skipped with what the
  // user adds for the agent.
  decideApproval(id, decision, reason) {
    const approval = this.approvals.find((a) => a.id === id);
    if (!approval) return { missing: true };
    if (approval.status !== "pending") return { conflict: true, approval: { ...approval } };
    this.decide(approval, decision, reason);
    const run = this.runs.get(approval.taskId);
    if (approval.action === "answer_question") {
      if (run && run.waiting === "answer" && !isTerminal(run.task.state)) run.answer(reason);
    } else if (run && run.task.state === "awaiting_approval") {
      run.waiting = null;
      run.task.pausedAt = null; // an ended task is no longer paused
      run.setState(decision === "approve" ? "done" : "cancelled", decision === "approve" ? null : reason);
    }
    return { approval: { ...approval } };
  }

  // `reason`: a rejection's reason, or the answer that approves a question.
  decide(approval, decision, reason) {
    approval.status = decision === "approve" ? "approved" : "rejected";
    approval.reason = reason ?? null;
    approval.decidedBy = this.actor;
    approval.decidedAt = nowIso();
    this.events.publish("approval.decided", { approval: { ...approval } });
  }

  rejectPendingOf(taskId, reason) {
    for (const a of this.approvals) {
      if (a.taskId === taskId && a.status === "pending") this.decide(a, "reject", reason);
    }
  }

  // Makes exactly `count` approvals pending: adds new ones, or approves the oldest extras.
  holdPendingApprovals(count) {
    let pending = this.listApprovals("pending");
    for (let i = pending.length; i < count; i++) this.addPendingApproval();
    pending = this.listApprovals("pending");
    for (const extra of pending.slice(count).reverse()) this.decideApproval(extra.id, "approve");
    return this.listApprovals("pending");
  }

  stopRuns() {
    for (const run of this.runs.values()) run.clearTimer();
  }
}

function firstLine(text) {
  return text.split("\n")[0].trim();
}

function clip(text, max) {
  return text.length > max ? `${text.slice(0, max - 1)}…` : text;
}

// A full Task record: every member the console names is present.
export function newTask(n, fields) {
  const at = nowIso();
  return {
    id: `task-${randomUUID()}`,
    title: `Stand-in task ${n}`,
    prompt: "",
    repo: DEMO_REPO,
    source: "manual",
    state: "inbox",
    stateReason: null,
    priority: 2,
    checks: [],
    branch: `standin/task-${n}`,
    ticket: null,
    pullRequest: null,
    mode: "auto_edit",
    reviewOf: null,
    base: null,
    playbook: null,
    labels: [],
    guestId: null,
    pausedAt: null,
    workerId: null,
    createdAt: at,
    updatedAt: at,
    ...fields,
  };
}
