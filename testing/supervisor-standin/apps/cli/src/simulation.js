// The scripted life of a created task: triage with its plan; one agent step whose progress
// holds every kind of message (text, tool calls with their results, usage, a rate-limit
// warning, a context compaction, the finish) and hands back a multi-file diff; the checks;
// a review by a Claude model with its verdict, walkthrough and screenshot; then an approval
// to deliver the branch. Each beat is one tick; the order never changes, so tests can rely
// on it. A task in `ask` mode stops after its first turn with a question, raised as an
// `answer_question` approval, and goes on once answered or skipped (the answer, or what the
// user adds when skipping, reaches the agent as a steer message).
import { createHash, randomUUID } from "node:crypto";
import { AGENT_MODEL, TRIAGE_MODEL } from "./catalog.js";
import { nowIso } from "./json.js";
import {
  REVIEW_MODEL,
  checksLog,
  diffFor,
  gatesReport,
  planFor,
  reviewVerdict,
  screenshot,
  walkthroughFor,
} from "./work-products.js";

const MAX_TURNS = 8;

export const AGENT_START = 2;
const CHECKS_START = 7;
const REVIEW_START = 9;
/** The beats that start a step, and so need a worker slot. */
export const STEP_STARTS = new Set([0, AGENT_START, CHECKS_START, REVIEW_START]);
/** The beat that starts each kind of step: a stopped step starts afresh from there. */
export const STEP_START_BEATS = { triage: 0, agent: AGENT_START, gates: CHECKS_START, review: REVIEW_START };

const json = (value) => JSON.stringify(value, null, 2);

// Each beat gives what the run does next: "next" (tick on), "answer" or
// "approval" (wait for the user).
export const BEATS = [
  function triageStarts(sim) {
    sim.startStep("triage", "triage", TRIAGE_MODEL);
    return "next";
  },
  function triageEnds(sim) {
    sim.addArtifact("plan", "plan.json", "application/json", json(planFor(sim.task)));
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
    sim.progress({ type: "rate_limit", status: "allowed_warning", resetAt: null, window: "five_hour", utilization: 0.82 });
    if (sim.task.mode === "ask" && !sim.answered) {
      sim.ask("Should the new line go at the top of README.md?");
      return "answer";
    }
    return "next";
  },
  function toolCall(sim) {
    sim.progress({ type: "tool_call", turn: 1, id: "call-1", name: "Read", args: json({ file_path: "/workspace/README.md" }) });
    sim.progress({ type: "tool_result", turn: 1, id: "call-1", name: "Read", ok: true, preview: "# Demo\n\n" });
    const edit = { file_path: "/workspace/README.md", old_string: "# Demo\n", new_string: `# Demo\n${sim.task.title}\n` };
    sim.progress({ type: "tool_call", turn: 1, id: "call-2", name: "Edit", args: json(edit) });
    return "next";
  },
  function toolResult(sim) {
    sim.progress({ type: "tool_result", turn: 1, id: "call-2", name: "Edit", ok: true, preview: "README.md: 1 line added" });
    sim.progress({ type: "usage", turn: 1, inputTokens: 1800, outputTokens: 260 });
    sim.progress({ type: "tool_call", turn: 2, id: "call-3", name: "Bash", args: json({ command: "npm test" }) });
    sim.progress({ type: "tool_result", turn: 2, id: "call-3", name: "Bash", ok: true, preview: "12 passed" });
    sim.progress({ type: "compacted", beforeTokens: 24000, afterTokens: 6000, probe: "passed" });
    sim.progress({ type: "usage", turn: 2, inputTokens: 900, outputTokens: 120 });
    return "next";
  },
  function agentEnds(sim) {
    sim.progress({ type: "assistant", turn: 2, text: "Added the line to README.md and tidied the greeting." });
    sim.addArtifact("diff", "changes.diff", "text/x-diff", diffFor(sim.task));
    sim.deliverFollowUps();
    const usage = { inputTokens: 2700, outputTokens: 380 };
    sim.progress({ type: "finished", status: "completed", summary: "Added the line to README.md.", turns: 2, usage, costUsd: 0 });
    sim.finishStep("succeeded", { ...usage, costUsd: 0 });
    return "next";
  },
  function checksStart(sim) {
    sim.setState("checks", null);
    sim.startStep("gates", null, null);
    return "next";
  },
  function checksEnd(sim) {
    sim.addArtifact("gates", "gates.json", "application/json", json(gatesReport()));
    sim.addArtifact("log", "checks.log", "text/plain", checksLog());
    sim.finishStep("succeeded");
    return "next";
  },
  function reviewStarts(sim) {
    sim.setState("local_review", null);
    sim.startStep("review", "local_reviewer", REVIEW_MODEL);
    sim.progress({ type: "started", model: REVIEW_MODEL, maxTurns: 2 });
    return "next";
  },
  function reviewEnds(sim) {
    const verdict = reviewVerdict();
    sim.progress({ type: "review", ...verdict });
    sim.addArtifact("review", "review.json", "application/json", json(verdict));
    const usage = { inputTokens: 5200, outputTokens: 640 };
    sim.progress({ type: "finished", status: "completed", summary: "Reviewed: two small things to tidy.", turns: 1, usage, costUsd: 0.42 });
    sim.finishStep("succeeded", { ...usage, costUsd: 0.42 });
    sim.addArtifact("walkthrough", "walkthrough.md", "text/markdown", walkthroughFor(sim.task));
    sim.addArtifact("screenshot", "home.svg", "image/svg+xml", screenshot());
    return "next";
  },
  function askToDeliver(sim) {
    sim.setState("awaiting_approval", null);
    sim.requestApproval("deliver_branch", "low", `Deliver branch ${sim.task.branch}`);
    return "approval";
  },
];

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
