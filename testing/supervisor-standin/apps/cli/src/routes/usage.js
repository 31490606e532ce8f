// Usage and cost over the last days, summed from the steps of every task the stand-in ran.
import { queryInt } from "../requests.js";
import { ok } from "../router.js";

const DAY_MS = 86_400_000;
// What a Claude call of the same size would have cost, per million tokens in and out.
const CLAUDE_USD_PER_MTOK = { input: 3, output: 15 };

function summary(steps) {
  const models = new Map();
  const totals = { inputTokens: 0, outputTokens: 0, costUsd: 0, wallMs: 0 };
  const avoided = { steps: 0, inputTokens: 0, outputTokens: 0, estimatedUsd: 0 };
  for (const step of steps) {
    if (!step.model) continue;
    const kind = step.model.startsWith("claude") ? "claude" : "local";
    const wallMs = Math.max(0, Date.parse(step.endedAt ?? new Date().toISOString()) - Date.parse(step.startedAt));
    const row = models.get(step.model) ?? { model: step.model, kind, steps: 0, inputTokens: 0, outputTokens: 0, costUsd: 0, wallMs: 0 };
    row.steps += 1;
    row.inputTokens += step.inputTokens;
    row.outputTokens += step.outputTokens;
    row.costUsd += step.costUsd;
    row.wallMs += wallMs;
    models.set(step.model, row);
    totals.inputTokens += step.inputTokens;
    totals.outputTokens += step.outputTokens;
    totals.costUsd += step.costUsd;
    totals.wallMs += wallMs;
    if (kind === "local") {
      avoided.steps += 1;
      avoided.inputTokens += step.inputTokens;
      avoided.outputTokens += step.outputTokens;
      avoided.estimatedUsd +=
        (step.inputTokens * CLAUDE_USD_PER_MTOK.input + step.outputTokens * CLAUDE_USD_PER_MTOK.output) / 1_000_000;
    }
  }
  return { models: [...models.values()], totals, claudeAvoided: avoided };
}

export function usageRoutes({ state }) {
  return [
    {
      method: "GET",
      path: "/usage",
      handle: ({ query }) => {
        const days = queryInt(query, "days", { min: 1, max: 365, fallback: 7 });
        const today = Math.floor(Date.now() / DAY_MS) * DAY_MS;
        const since = today - (days - 1) * DAY_MS;
        const steps = [...state.runs.values()].flatMap((run) => run.steps).filter((s) => Date.parse(s.startedAt) >= since);
        const byDay = [];
        for (let day = since; day <= today; day += DAY_MS) {
          const own = steps.filter((s) => Date.parse(s.startedAt) >= day && Date.parse(s.startedAt) < day + DAY_MS);
          byDay.push({ date: new Date(day).toISOString().slice(0, 10), ...summary(own) });
        }
        const spentToday = byDay[byDay.length - 1].totals.costUsd;
        return ok({
          since: new Date(since).toISOString(),
          days: byDay,
          total: summary(steps),
          today: { spentUsd: spentToday, limitUsd: state.dailyLimitUsd ?? null },
        });
      },
    },
  ];
}
