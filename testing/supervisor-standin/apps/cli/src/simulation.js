// The scripted life of a created task: triage, one agent step with its
// progress messages and a diff artifact, then an approval to deliver the
// branch. Each beat is one tick; the order never changes, so tests can rely on
// it. A task in `ask` mode stops after its first turn with a question and goes
// on once answered.
import { createHash, randomUUID } from "node:crypto";
import { AGENT_MODEL, TRIAGE_MODEL } from "./catalog.js";
import { nowIso } from "./json.js";

const MAX_TURNS = 8;

export const AGENT_START = 2;
/** The beats that start a step, and so need a worker slot. */
export const STEP_STARTS = new Set([0, AGENT_START]);

// Each beat gives what the run does next: "next" (tick on), "answer" or
// "approval" (wait for the user).
export const BEATS = [
  function triageStarts(sim) {
    sim.startStep("triage", "triage", TRIAGE_MODEL);
    return "next";
  },
  function triageEnds(sim) {
    sim.finishStep("succeeded", { inputTokens: 220, outputTokens: 40, costUsd: 0 });
    sim.setState("triaged", null);
    return "next";
  },
  function agentStarts(sim) {
    sim.setState("in_progress", null);
    sim.startStep("agent", "coder", AGENT_MODEL);
    sim.progress({ type: "started", model: AGENT_MODEL, maxTurns: MAX_TURNS });
    sim.deliverFollowUps();
    return "next";
  },
  function firstTurn(sim) {
    sim.progress({ type: "assistant", turn: 1, text: "Reading README.md to see where the change belongs." });
    if (sim.task.mode === "ask" && !sim.answered) {
      sim.progress({ type: "question", text: "Should the new line go at the top of README.md?" });
      sim.setState("blocked_on_user", "The agent has a question");
      return "answer";
    }
    return "next";
  },
  function toolCall(sim) {
    sim.progress({ type: "tool_call", turn: 1, id: "call-1", name: "Edit", args: '{"file":"README.md"}' });
    return "next";
  },
  function toolResult(sim) {
    sim.progress({ type: "tool_result", turn: 1, id: "call-1", name: "Edit", ok: true, preview: "README.md: 1 line added" });
    sim.progress({ type: "usage", turn: 1, inputTokens: 1800, outputTokens: 260 });
    return "next";
  },
  function agentEnds(sim) {
    sim.addArtifact("diff", "changes.diff", "text/x-diff", diffFor(sim.task));
    sim.deliverFollowUps();
    const usage = { inputTokens: 1800, outputTokens: 260 };
    sim.progress({ type: "finished", status: "completed", summary: "Added the line to README.md.", turns: 1, usage, costUsd: 0 });
    sim.finishStep("succeeded", { ...usage, costUsd: 0 });
    return "next";
  },
  function askToDeliver(sim) {
    sim.setState("awaiting_approval", null);
    sim.requestApproval("deliver_branch", "low", `Deliver branch ${sim.task.branch}`);
    return "approval";
  },
];

function diffFor(task) {
  const line = (task.prompt || task.title).split("\n")[0].slice(0, 120);
  return [
    "diff --git a/README.md b/README.md",
    "--- a/README.md",
    "+++ b/README.md",
    "@@ -1,2 +1,3 @@",
    " # Demo",
    `+${line}`,
    " ",
    "",
  ].join("\n");
}

export function newStep(taskId, kind, role, model) {
  return {
    id: `step-${randomUUID()}`,
    taskId,
    kind,
    role,
    model,
    state: "running",
    inputTokens: 0,
    outputTokens: 0,
    costUsd: 0,
    sessionId: null,
    startedAt: nowIso(),
    endedAt: null,
    error: null,
  };
}

export function newArtifact(taskId, stepId, kind, name, mediaType, content) {
  const bytes = Buffer.from(content, "utf8");
  return {
    id: `artifact-${randomUUID()}`,
    taskId,
    stepId,
    kind,
    name,
    mediaType,
    sha256: createHash("sha256").update(bytes).digest("hex"),
    size: bytes.length,
    createdAt: nowIso(),
  };
}
