// One task's run through the scripted beats: its steps, artifacts, queued
// follow-ups and the timer that moves it on. A step holds a worker slot while
// it runs; a beat that starts one waits for a free slot, and no beat runs
// while the stop-all switch is engaged. Every change is published.
import { randomUUID } from "node:crypto";
import { pauseAtBudget } from "./budgets.js";
import { nowIso } from "./json.js";
import { AGENT_START, BEATS, STEP_START_BEATS, STEP_STARTS, newArtifact, newStep } from "./simulation.js";

const TERMINAL = new Set(["done", "failed", "cancelled"]);

export function isTerminal(state) {
  return TERMINAL.has(state);
}

export class TaskRun {
  constructor(world, task) {
    this.world = world; // the State: events, approvals, artifact contents, actor, tick
    this.task = task;
    this.steps = [];
    this.artifacts = [];
    this.followUps = [];
    this.beat = 0;
    this.waiting = null; // "answer" or "approval" while the user is needed
    this.answered = false;
    this.step = null; // the running step
    this.timer = null;
  }

  get paused() {
    return this.task.pausedAt !== null && this.task.pausedAt !== undefined;
  }

  get finished() {
    return this.beat >= BEATS.length || isTerminal(this.task.state);
  }

  // --- moving on

  schedule() {
    this.clearTimer();
    if (this.world.stepMs <= 0 || this.paused || this.waiting || this.finished) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      try {
        this.advance();
      } catch (err) {
        // A fault in the script must not take the whole stand-in down.
        process.stderr.write(`pelkrow stand-in: task ${this.task.id}: ${err && err.stack ? err.stack : err}\n`);
        return;
      }
      this.schedule();
    }, this.world.stepMs);
  }

  clearTimer() {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  // Runs the next beat; false when the run cannot move now.
  advance() {
    if (this.paused || this.waiting || this.finished || this.world.killSwitch.engaged) return false;
    if (STEP_STARTS.has(this.beat) && !this.world.canStartWork()) return false;
    const outcome = BEATS[this.beat](this);
    this.beat += 1;
    if (outcome !== "next") this.waiting = outcome;
    else pauseAtBudget(this.world, this);
    return true;
  }

  // --- what the beats do

  touch() {
    this.task.updatedAt = nowIso();
  }

  setState(to, reason) {
    const from = this.task.state;
    if (from === to && this.task.stateReason === reason) return;
    this.task.state = to;
    this.task.stateReason = reason;
    this.touch();
    this.world.events.publish("task.state_changed", { taskId: this.task.id, from, to, reason });
  }

  startStep(kind, role, model) {
    this.step = newStep(this.task.id, kind, role, model);
    this.steps.push(this.step);
    this.world.takeSlot(this.task.id);
    this.world.events.publish("step.started", { step: { ...this.step } });
  }

  finishStep(state, usage = {}) {
    const step = this.step;
    if (!step) return;
    Object.assign(step, usage, { state, endedAt: nowIso() });
    this.step = null;
    this.world.events.publish("step.finished", { step: { ...step } });
    this.world.releaseSlot(this.task.id);
  }

  progress(message) {
    this.world.events.publish("step.progress", { taskId: this.task.id, stepId: this.step.id, message });
  }

  addArtifact(kind, name, mediaType, content) {
    const artifact = newArtifact(this.task.id, this.step ? this.step.id : null, kind, name, mediaType, content);
    this.artifacts.push(artifact);
    this.world.artifactContents.set(artifact.id, content);
    this.world.events.publish("artifact.added", { artifact: { ...artifact } });
  }

  requestApproval(action, risk, summary) {
    this.world.addApproval(this.task.id, action, risk, summary);
  }

  // The agent's question: a progress message, the task blocked on the user and the
  // approval the user answers it through.
  ask(question) {
    this.progress({ type: "question", text: question });
    this.setState("blocked_on_user", "The agent has a question");
    this.requestApproval("answer_question", "low", question);
  }

  queueFollowUp(text) {
    const followUp = { id: `follow-up-${randomUUID()}`, text, by: this.world.actor, at: nowIso() };
    this.followUps.push(followUp);
    this.publishFollowUps();
    return followUp;
  }

  // Queued messages reach the agent at the edges of its step.
  deliverFollowUps() {
    if (this.followUps.length === 0 || !this.step) return;
    for (const f of this.followUps) this.progress({ type: "steer", text: f.text, followUpId: f.id });
    this.followUps = [];
    this.publishFollowUps();
  }

  publishFollowUps() {
    this.world.events.publish("task.follow_ups", {
      taskId: this.task.id,
      followUps: this.followUps.map((f) => ({ ...f })),
    });
  }

  // --- what the user does

  pause(how) {
    const at = nowIso();
    this.clearTimer();
    if (how === "stop" && this.step) {
      // A stopped step is given up; resuming starts it afresh.
      const kind = this.step.kind;
      this.finishStep("interrupted");
      this.beat = STEP_START_BEATS[kind] ?? 0;
    }
    this.task.pausedAt = at;
    this.task.updatedAt = at;
    this.world.events.publish("task.paused", { taskId: this.task.id, by: this.world.actor, from: this.task.state, how });
  }

  resume() {
    this.task.pausedAt = null;
    this.touch();
    this.world.events.publish("task.resumed", { taskId: this.task.id, by: this.world.actor, to: this.task.state });
    this.schedule();
  }

  // Goes on after the question; `text` (the answer, or a skip's reason) reaches the agent
  // when there is one.
  answer(text) {
    this.waiting = null;
    this.answered = true;
    this.setState("in_progress", null);
    if (this.step && text) this.progress({ type: "steer", text });
    this.schedule();
  }

  steer(message, when) {
    if (when === "now" && this.step && this.step.kind === "agent" && !this.paused) {
      this.progress({ type: "steer", text: message });
      return { delivery: "now" };
    }
    const followUp = this.queueFollowUp(message);
    // Before the agent step starts, a message for now waits for that step.
    const beforeAgent = this.beat <= AGENT_START;
    return { delivery: when === "now" && beforeAgent ? "next_step" : "queued", followUpId: followUp.id };
  }

  // False when the follow-up is no longer queued (delivered, or never was).
  cancelFollowUp(followUpId) {
    const left = this.followUps.filter((f) => f.id !== followUpId);
    if (left.length === this.followUps.length) return false;
    this.followUps = left;
    this.publishFollowUps();
    return true;
  }

  cancel(reason) {
    this.clearTimer();
    if (this.step) this.finishStep("interrupted");
    if (this.followUps.length > 0) {
      this.followUps = [];
      this.publishFollowUps();
    }
    this.world.rejectPendingOf(this.task.id, reason);
    this.waiting = null;
    this.task.pausedAt = null;
    this.setState("cancelled", reason);
  }
}
