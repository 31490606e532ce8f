// The usage ledger: a model step history over the last months across several local and Claude
// models, made the same on every start (a fixed hash per day and model), plus today's steps.
import { bad, stateSlot } from "./checks.js";
import { settingsOf } from "./settings.js";

const DAY_MS = 86_400_000;
const MODEL_NAMES = [
  ["claude:claude-sonnet-5", "claude"], ["local:standin-coder", "local"], ["local:standin-mini", "local"],
  ["claude:claude-opus-5", "claude"], ["lmstudio:qwen2.5-coder-14b", "local"], ["vllm:qwen3-coder-30b", "local"],
  ["claude:claude-haiku-5", "claude"], ["ollama:devstral-24b", "local"], ["ollama:deepseek-coder-v3", "local"],
  ["vllm:gemma-4-27b", "local"], ["lmstudio:phi-5-mini", "local"], ["ollama:llama-5-8b", "local"],
];
const HISTORY_DAYS = 60;

// A small stable hash: the same ledger on every start.
function unit(seed) {
  let h = 2166136261;
  for (const ch of seed) h = Math.imul(h ^ ch.charCodeAt(0), 16777619);
  return ((h >>> 0) % 10_000) / 10_000;
}

function dayText(ms) {
  return new Date(ms).toISOString().slice(0, 10);
}

function emptySummary() {
  return { models: [], totals: { inputTokens: 0, outputTokens: 0, costUsd: 0, wallMs: 0 }, claudeAvoided: { steps: 0, inputTokens: 0, outputTokens: 0, estimatedUsd: 0 } };
}

function addModel(summary, row) {
  let entry = summary.models.find((m) => m.model === row.model);
  if (entry === undefined) {
    entry = { model: row.model, kind: row.kind, steps: 0, inputTokens: 0, outputTokens: 0, costUsd: 0, wallMs: 0 };
    summary.models.push(entry);
  }
  for (const key of ["steps", "inputTokens", "outputTokens", "wallMs"]) entry[key] += row[key];
  entry.costUsd = Math.round((entry.costUsd + row.costUsd) * 1e6) / 1e6;
  summary.totals.inputTokens += row.inputTokens;
  summary.totals.outputTokens += row.outputTokens;
  summary.totals.costUsd = Math.round((summary.totals.costUsd + row.costUsd) * 1e6) / 1e6;
  summary.totals.wallMs += row.wallMs;
  if (row.kind === "local") {
    summary.claudeAvoided.steps += Math.round(row.steps / 3);
    summary.claudeAvoided.inputTokens += Math.round(row.inputTokens / 3);
    summary.claudeAvoided.outputTokens += Math.round(row.outputTokens / 3);
    summary.claudeAvoided.estimatedUsd = Math.round((summary.claudeAvoided.estimatedUsd + row.inputTokens * 1e-6) * 1e4) / 1e4;
  }
}

export class UsageLedger {
  constructor(state) {
    this.state = state;
    const count = Number(process.env.PELKROW_STANDIN_USAGE_MODELS ?? 8);
    this.models = MODEL_NAMES.slice(0, Number.isInteger(count) && count >= 1 && count <= MODEL_NAMES.length ? count : 8);
  }

  // The ledger rows of one day: a model works on about two days in three.
  rows(date) {
    const rows = [];
    this.models.forEach(([model, kind], index) => {
      const r = unit(`${date}|${model}`);
      if (r < 0.3 && index > 1) return;
      const steps = 1 + Math.floor(r * 24 / (1 + index / 3));
      const inputTokens = steps * (2000 + Math.floor(unit(`${model}|in|${date}`) * 9000));
      const outputTokens = Math.floor(inputTokens / (3 + index));
      const costUsd = kind === "claude" ? Math.round((inputTokens * 3e-6 + outputTokens * 15e-6) * 1e4) / 1e4 : 0;
      rows.push({ model, kind, steps, inputTokens, outputTokens, costUsd, wallMs: steps * (900 + index * 150) });
    });
    return rows;
  }

  usage(query) {
    const raw = query.get("days");
    const days = raw === null ? 7 : /^\d+$/.test(raw) ? Number(raw) : NaN;
    if (!(days >= 1 && days <= 365)) throw bad("days", "must be a whole number from 1 to 365");
    const today = Math.floor(Date.now() / DAY_MS) * DAY_MS;
    const since = today - (days - 1) * DAY_MS;
    const total = emptySummary();
    const list = [];
    for (let at = since; at <= today; at += DAY_MS) {
      const date = dayText(at);
      const day = { ...emptySummary(), date };
      // Older than the ledger's history: nothing ran yet.
      if (at > today - HISTORY_DAYS * DAY_MS) for (const row of this.rows(date)) {
        addModel(day, row);
        addModel(total, row);
      }
      if (day.models.length > 0) list.push(day);
    }
    const spentToday = list.find((d) => d.date === dayText(today))?.totals.costUsd ?? 0;
    const limit = settingsOf(this.state).current.budgets.api_usd_per_day ?? null;
    return { since: new Date(since).toISOString(), days: list, total, today: { spentUsd: spentToday, limitUsd: limit } };
  }
}

export const usageOf = stateSlot((state) => new UsageLedger(state));
