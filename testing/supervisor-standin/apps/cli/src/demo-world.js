// A lived-in world for demos, screenshots and benches (PELKROW_STANDIN_DEMO=1): tasks in
// every state with steps over the last hour, pending approvals of several kinds, a task
// paused at its budget, a guest's queued task, a second named worker, and agents that keep
// calling tools while they run. PELKROW_STANDIN_DEMO_TASKS=N adds N more tasks, a quarter of
// them running (on Claude, so the three worker slots still tell the truth).
import { AGENT_MODEL, TRIAGE_MODEL } from "./catalog.js";
import { newTask } from "./state.js";
import { newStep } from "./simulation.js";

const MINUTE = 60_000;
const CLAUDE_MODEL = "claude:claude-sonnet-4";
const TICK_MS = 1500;
// Only this many agents keep calling tools, so a world of hundreds of tasks stays light.
const TICKING = 12;

const iso = (msAgo) => new Date(Date.now() - msAgo).toISOString();
const onClaude = (model) => typeof model === "string" && model.startsWith("claude:");

// [kind, role, model, started minutes ago, ended minutes ago (null: still running), cost, how it
// ended when not "succeeded"]. The steps on the workers (every model but Claude) are laid out so
// that no more tasks hold them at once than the demo's three slots, over the whole last hour:
// the board's "Last hour" draws one lane per slot. Each task's last step ends as its state says.
const PLANS = {
  coding: [["triage", "triage", TRIAGE_MODEL, 41, 39, 0], ["agent", "coder", AGENT_MODEL, 39, null, 0]],
  fixing: [
    ["triage", "triage", TRIAGE_MODEL, 30, 29, 0],
    ["agent", "coder", AGENT_MODEL, 29, 20, 0],
    ["gates", null, null, 20, 17, 0],
    ["agent", "coder", AGENT_MODEL, 17, 9, 0],
    ["gates", null, null, 9, null, 0],
  ],
  reviewing: [
    ["triage", "triage", TRIAGE_MODEL, 33, 32, 0],
    ["agent", "coder", AGENT_MODEL, 32, 14, 0],
    ["review", "final_reviewer", CLAUDE_MODEL, 14, null, 0.42],
  ],
  planning: [["triage", "planner", CLAUDE_MODEL, 6, null, 0.08]],
  // Stopped while it coded: its step was given up, so it holds no slot.
  paused: [["triage", "triage", TRIAGE_MODEL, 13, 12, 0], ["agent", "coder", AGENT_MODEL, 12, 4, 0, "interrupted"]],
  delivering: [["triage", "triage", TRIAGE_MODEL, 57, 56, 0], ["agent", "coder", AGENT_MODEL, 56, 31, 0]],
  asking: [["triage", "triage", TRIAGE_MODEL, 55, 54, 0], ["agent", "coder", AGENT_MODEL, 54, 34, 0]],
  deploying: [["triage", "planner", TRIAGE_MODEL, 44, 43, 0]],
  budget: [["agent", "coder", CLAUDE_MODEL, 25, 15, 5.02]],
  // Ended before the others started, or longer than an hour ago.
  ended: [["triage", "triage", TRIAGE_MODEL, 75, 74, 0], ["agent", "coder", AGENT_MODEL, 74, 58, 0]],
  testsFailed: [
    ["triage", "triage", TRIAGE_MODEL, 70, 69, 0],
    ["agent", "coder", AGENT_MODEL, 69, 56, 0],
    ["gates", null, null, 56, 50, 0, "failed"],
  ],
  cancelled: [["triage", "triage", TRIAGE_MODEL, 140, 139, 0], ["agent", "coder", AGENT_MODEL, 139, 118, 0, "interrupted"]],
  longAgo: [["triage", "triage", TRIAGE_MODEL, 150, 149, 0], ["agent", "coder", AGENT_MODEL, 149, 120, 0]],
  deployFailed: [["triage", "planner", TRIAGE_MODEL, 70, 69, 0], ["gates", null, null, 69, 61, 0, "failed"]],
  // The extra tasks of a busy board: the running ones code on Claude, so they hold no worker slot.
  extraRunning: [["triage", "triage", TRIAGE_MODEL, 95, 94, 0], ["agent", "coder", CLAUDE_MODEL, 94, null, 0.3]],
  extraWaiting: [["triage", "triage", TRIAGE_MODEL, 120, 119, 0], ["agent", "coder", AGENT_MODEL, 119, 100, 0]],
};

// What a running step has reported so far, by kind: finished tool calls the cards can show.
const HISTORY = {
  triage: [["Read", { file_path: "README.md" }, "# Demo"]],
  agent: [
    ["Read", { file_path: "README.md" }, "# Demo"],
    ["Grep", { pattern: "listen(" }, "src/index.ts:12"],
  ],
  gates: [
    ["Bash", { command: "npm run lint" }, "0 problems"],
    ["Bash", { command: "npm run build" }, "built in 2.1 s"],
  ],
  review: [
    ["Read", { file_path: "changes.diff" }, "3 files changed"],
    ["Grep", { pattern: "TODO" }, "no matches"],
  ],
};

const TOOLS = [
  ["Read", { file_path: "src/index.ts" }, "134 lines"],
  ["Grep", { pattern: "parsePort" }, "src/util/strings.ts:2\nsrc/index.ts:4"],
  ["Edit", { file_path: "src/util/strings.ts", old_string: "8080", new_string: "3000" }, "1 line changed"],
  ["Bash", { command: "npm test" }, "Tests: 4 passed"],
];

export function seedDemoWorld(state, { extraTasks = 0 } = {}) {
  const { events } = state;
  let n = 0;
  const add = (fields, plan) => {
    n += 1;
    const first = plan?.[0];
    const task = newTask(n, {
      createdAt: iso((first ? first[3] : 3) * MINUTE + 30_000),
      updatedAt: iso(MINUTE),
      prompt: `${fields.title}.`,
      ...fields,
    });
    const run = state.addTask(task);
    run.beat = Infinity; // a held task: it moves only when the user acts
    for (const [kind, role, model, from, to, cost, ended = "succeeded"] of plan ?? []) {
      const step = newStep(task.id, kind, role, model);
      step.startedAt = iso(from * MINUTE);
      step.costUsd = cost;
      // Checks run commands, not a model: they spend no tokens.
      step.inputTokens = model === null ? 0 : kind === "triage" ? 900 : 14_000;
      step.outputTokens = model === null ? 0 : kind === "triage" ? 120 : 2_300;
      events.publish("step.started", { step: { ...step } });
      // What it did so far, or before it was stopped.
      if (to === null || ended === "interrupted") reportSoFar(events, task.id, step);
      if (to !== null) {
        step.state = ended;
        step.endedAt = iso(to * MINUTE);
        if (ended === "failed") step.error = task.stateReason;
        events.publish("step.finished", { step: { ...step } });
      } else {
        run.step = step;
      }
      run.steps.push(step);
    }
    // A step on a worker holds its slot; Claude's do not.
    if (run.step && !onClaude(run.step.model)) {
      const free = state.workers.find((w) => w.taskId === null);
      if (free) free.taskId = task.id;
    }
    return run;
  };
  const ask = (run, action, risk, summary, minutesAgo) => {
    const approval = state.addApproval(run.task.id, action, risk, summary);
    approval.createdAt = iso(minutesAgo * MINUTE);
    return approval;
  };

  const ada = add({ title: "Add a health check route", state: "in_progress", workerId: "worker-ada" }, PLANS.coding);
  add({ title: "Fix the flaky port test", state: "checks" }, PLANS.fixing);
  add({ title: "Review the notes handler", state: "claude_review" }, PLANS.reviewing);
  add({ title: "Plan tag search", state: "triaged" }, PLANS.planning);
  const paused = add({ title: "Rename the store module", state: "in_progress" }, PLANS.paused);
  paused.task.pausedAt = iso(4 * MINUTE);
  const deliver = add({ title: "Document the Docker image", state: "awaiting_approval" }, PLANS.delivering);
  ask(deliver, "deliver_branch", "low", `Deliver branch ${deliver.task.branch}`, 22);
  deliver.waiting = "approval";
  const plan = add({ title: "Persist notes to disk", state: "plan_approval" }, PLANS.planning.map((s) => [...s.slice(0, 3), 9, 7, 0.05]));
  ask(plan, "approve_plan", "medium", "Write notes to a JSON file on every change and load it at start.", 7);
  const question = add({ title: "Choose the default port", state: "blocked_on_user", stateReason: "The agent has a question" }, PLANS.asking);
  ask(question, "answer_question", "low", "Should the default port stay 8080, or move to 3000?", 3);
  question.waiting = "answer";
  add({ title: "Speed up the search", state: "blocked_on_user", stateReason: "Budget reached: $5.02 of $5.00" }, PLANS.budget);
  add({ title: "Upgrade the test runner", state: "failed", stateReason: "npm test failed: 2 tests timed out after 5 s" }, PLANS.testsFailed);
  add({ title: "Add a changelog", state: "done" }, PLANS.ended);
  add({ title: "Try a second database", state: "cancelled", stateReason: "Cancelled by you" }, PLANS.cancelled);
  // The ship screen's waiting production deploy and farm build (ship.js names these task ids).
  const deploy = add({ id: "task-prod-1", title: "Deploy to production", state: "awaiting_approval" }, PLANS.deploying);
  ask(deploy, "deploy", "high", "Deploy main of standin/demo to production", 5);
  deploy.waiting = "approval";
  const build = add({ id: "task-build-2", title: "Build the installers", state: "awaiting_approval" }, null);
  ask(build, "farm_build", "medium", "Build standin/demo on the build farm: nobody approved this commit", 8);
  build.waiting = "approval";
  // The ended tasks behind the ship screen's other builds and deploys.
  for (const [id, title, state, stateReason] of [
    ["task-ship", "Deploy main to staging on every merge", "done", null],
    ["task-prod-0", "Deploy to production", "failed", "502 from /health after the deploy"],
    ["task-roll-0", "Roll back production", "done", null],
    ["task-build-1", "Build the v0.2.0 installers", "done", null],
    ["task-build-3", "Build a test commit", "cancelled", "Cancelled by you"],
    ["task-feature-7", "Add tag search to the notes", "done", null],
  ]) {
    const steps = state === "failed" ? PLANS.deployFailed : state === "cancelled" ? PLANS.cancelled : PLANS.longAgo;
    add({ id, title, state, stateReason }, steps);
  }
  add({ title: "Tidy the README", state: "inbox", priority: 1 }, null);
  add({ title: "Translate the docs", state: "inbox", priority: 3, guestId: "guest-mia" }, null);
  add({ title: "Draft release notes", state: "waiting_for_window", priority: 2 }, null);
  // A busy team's board: a quarter of the extra tasks run, the others wait, ask or are done.
  for (let i = 0; i < extraTasks; i++) {
    const title = `Batch job ${i + 1}: tidy module ${i % 40}`;
    if (i % 4 === 0) add({ title, state: "in_progress" }, PLANS.extraRunning);
    else if (i % 4 === 1) add({ title, state: "inbox", priority: 1 + (i % 3) }, null);
    else if (i % 4 === 2) add({ title, state: "done" }, PLANS.longAgo);
    else add({ title, state: "blocked_on_user", stateReason: "The agent has a question about the module layout" }, PLANS.extraWaiting);
  }

  const roster = state.catalog.roster;
  if (!roster.workers.some((w) => w.id === "worker-bo")) {
    roster.workers.push({
      ...structuredClone(roster.workers[0]),
      id: "worker-bo",
      name: "Bo",
      avatar: { glyph: "B", color: "green" },
      paused: true,
      running: [],
    });
  }
  roster.workers[0].running = [ada.task.id];
  return startTicking(state);
}

// A running step's progress so far, as a Supervisor reports it: the agent's start, its
// finished tool calls (each result under its own call's id) and the turn's usage.
function reportSoFar(events, taskId, step) {
  const say = (message) => events.publish("step.progress", { taskId, stepId: step.id, message });
  if (step.model !== null) say({ type: "started", model: step.model, maxTurns: 40 });
  HISTORY[step.kind].forEach(([name, args, preview], i) => {
    const id = `call-seed-${i + 1}`;
    say({ type: "tool_call", turn: 1 + i, id, name, args: JSON.stringify(args) });
    say({ type: "tool_result", turn: 1 + i, id, name, ok: true, preview });
  });
  if (step.model !== null) say({ type: "usage", turn: 3, inputTokens: 9_800, outputTokens: 700 });
}

// Running agents keep working: a tool call, then its result and the turn's usage.
function startTicking(state) {
  let beat = 0;
  const timer = setInterval(() => {
    if (state.killSwitch.engaged) return;
    beat += 1;
    const running = [...state.runs.values()]
      .filter((run) => run.beat === Infinity && run.step && run.step.kind === "agent" && !run.paused && run.step.state === "running")
      .slice(0, TICKING);
    for (const run of running) {
      // A call at an odd beat, its result at the next beat under the same id.
      const pair = Math.ceil(beat / 2);
      const [name, args, preview] = TOOLS[(pair - 1) % TOOLS.length];
      const id = `call-${pair}`;
      const turn = 3 + pair;
      const message =
        beat % 2 === 1
          ? { type: "tool_call", turn, id, name, args: JSON.stringify(args) }
          : { type: "tool_result", turn, id, name, ok: true, preview };
      state.events.publish("step.progress", { taskId: run.task.id, stepId: run.step.id, message });
      if (beat % 2 === 0) {
        state.events.publish("step.progress", {
          taskId: run.task.id,
          stepId: run.step.id,
          message: { type: "usage", turn, inputTokens: 9_800 + turn * 600, outputTokens: 700 },
        });
      }
    }
  }, TICK_MS);
  timer.unref();
  return () => clearInterval(timer);
}

