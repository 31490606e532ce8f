// What each task spends and may spend: its ledger per model, its budget, the pause when the
// budget is reached and the raise that lets it go on. Kept beside the State, keyed by task.
import { HttpError, nowIso } from "./json.js";
import { isTerminal } from "./task-run.js";

/** Every task's limit until the user or a test changes it. */
export const DEFAULT_TASK_LIMIT_USD = 5;
/** Dollars added at most in one raise. */
export const MAX_RAISE_USD = 10000;
// What a Claude call of the same size would have cost, per token, for the "avoided" figure.
const CLAUDE_USD_PER_TOKEN = 0.000006;

const BUDGETS = new WeakMap(); // State -> Map(task id -> { limitUsd, extraUsd, resumeTo })

function budgetOf(state, taskId) {
  let budgets = BUDGETS.get(state);
  if (!budgets) {
    budgets = new Map();
    BUDGETS.set(state, budgets);
  }
  let budget = budgets.get(taskId);
  if (!budget) {
    budget = { limitUsd: DEFAULT_TASK_LIMIT_USD, extraUsd: 0, resumeTo: null };
    budgets.set(taskId, budget);
  }
  return budget;
}

const spentOn = (run) => run.steps.reduce((sum, step) => sum + step.costUsd, 0);
const money = (usd) => `$${usd.toFixed(2)}`;

/** A task's spending per model, its totals and its budget (TaskLedger). */
export function taskLedger(state, taskId) {
  const run = state.run(taskId);
  const now = Date.now();
  const byModel = new Map();
  for (const step of run.steps) {
    if (step.model === null) continue;
    let row = byModel.get(step.model);
    if (!row) {
      row = {
        model: step.model,
        kind: step.model.startsWith("claude:") ? "claude" : "local",
        steps: 0,
        inputTokens: 0,
        outputTokens: 0,
        costUsd: 0,
        wallMs: 0,
      };
      byModel.set(step.model, row);
    }
    row.steps += 1;
    row.inputTokens += step.inputTokens;
    row.outputTokens += step.outputTokens;
    row.costUsd += step.costUsd;
    const ended = step.endedAt === null ? now : Date.parse(step.endedAt);
    row.wallMs += Math.max(0, Math.round(ended - Date.parse(step.startedAt)));
  }
  const models = [...byModel.values()];
  const sum = (rows, key) => rows.reduce((total, row) => total + row[key], 0);
  const local = models.filter((row) => row.kind === "local");
  const budget = budgetOf(state, taskId);
  return {
    taskId,
    models,
    totals: {
      inputTokens: sum(models, "inputTokens"),
      outputTokens: sum(models, "outputTokens"),
      costUsd: sum(models, "costUsd"),
      wallMs: sum(models, "wallMs"),
    },
    claudeAvoided: {
      steps: sum(local, "steps"),
      inputTokens: sum(local, "inputTokens"),
      outputTokens: sum(local, "outputTokens"),
      estimatedUsd: (sum(local, "inputTokens") + sum(local, "outputTokens")) * CLAUDE_USD_PER_TOKEN,
    },
    budget: { limitUsd: budget.limitUsd, extraUsd: budget.extraUsd, spentUsd: spentOn(run) },
  };
}

/** Pauses a live run whose spending reached its budget; true when it did. */
export function pauseAtBudget(state, run) {
  const budget = budgetOf(state, run.task.id);
  if (budget.limitUsd === null || isTerminal(run.task.state) || run.waiting) return false;
  const limit = budget.limitUsd + budget.extraUsd;
  const spent = spentOn(run);
  if (spent < limit) return false;
  budget.resumeTo = run.task.state;
  run.clearTimer();
  run.waiting = "budget";
  run.setState("blocked_on_user", `Budget reached: ${money(spent)} of ${money(limit)}`);
  return true;
}

/** Sets a task's limit (null: none); a run already past it pauses at once. */
export function setTaskLimit(state, taskId, limitUsd) {
  const run = state.run(taskId);
  if (limitUsd !== null && !(typeof limitUsd === "number" && Number.isFinite(limitUsd) && limitUsd >= 0)) {
    throw new HttpError(400, "bad_request", "limitUsd must be a number of 0 or more, or null");
  }
  budgetOf(state, taskId).limitUsd = limitUsd;
  pauseAtBudget(state, run);
  return taskLedger(state, taskId);
}

/** Adds money to a task's budget; a task paused at its budget goes on when the money covers it. */
export function raiseBudget(state, taskId, addUsd) {
  const run = state.run(taskId);
  if (typeof addUsd !== "number" || !Number.isFinite(addUsd) || addUsd <= 0 || addUsd > MAX_RAISE_USD) {
    throw new HttpError(400, "bad_request", `addUsd: must be above 0 and at most ${MAX_RAISE_USD}`);
  }
  if (isTerminal(run.task.state)) throw new HttpError(409, "conflict", `Task ${taskId} has ended`);
  const budget = budgetOf(state, taskId);
  budget.extraUsd += addUsd;
  if (run.waiting === "budget" && budget.limitUsd !== null && spentOn(run) < budget.limitUsd + budget.extraUsd) {
    run.waiting = null;
    run.setState(budget.resumeTo ?? "in_progress", null);
    budget.resumeTo = null;
    run.schedule();
  } else {
    run.task.updatedAt = nowIso();
  }
  return { ...run.task };
}
