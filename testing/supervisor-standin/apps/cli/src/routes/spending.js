// A task's spending and budget, the raise of a task paused at its budget, and the fix of one
// review finding.
import { HttpError, readJsonBody } from "../json.js";
import { raiseBudget, taskLedger } from "../budgets.js";
import { fixFinding } from "../findings.js";
import { ok } from "../router.js";

export function spendingRoutes({ state }) {
  return [
    { method: "GET", path: "/tasks/:id/ledger", handle: ({ params }) => ok(taskLedger(state, params.id)) },
    {
      method: "POST",
      path: "/tasks/:id/budget",
      handle: async ({ req, params }) => {
        const body = await readJsonBody(req);
        if (typeof body !== "object" || body === null || Array.isArray(body)) {
          throw new HttpError(400, "bad_request", "The request body must be a JSON object");
        }
        return ok(raiseBudget(state, params.id, body.addUsd));
      },
    },
    {
      method: "POST",
      path: "/tasks/:id/findings/:index/fix",
      handle: ({ params }) => {
        if (!/^\d+$/.test(params.index)) throw new HttpError(400, "bad_request", "index: must be a whole number");
        return ok(fixFinding(state, params.id, Number(params.index)));
      },
    },
  ];
}
