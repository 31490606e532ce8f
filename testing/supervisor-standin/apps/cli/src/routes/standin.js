// Test-only controls, under their own prefix so they never look like the real API.
import { HttpError, readJsonBody } from "../json.js";
import { setTaskLimit } from "../budgets.js";
import { ok } from "../router.js";

export const CONTROL_BASE = "/__standin";
const MAX_HELD = 1000;

export function controlRoutes({ state }) {
  return [
    {
      method: "POST",
      path: "/approvals",
      handle: async ({ req }) => {
        const body = await readJsonBody(req);
        const count = body && body.count;
        if (!Number.isSafeInteger(count) || count < 0 || count > MAX_HELD) {
          throw new HttpError(400, "bad_request", `count must be a whole number from 0 to ${MAX_HELD}`);
        }
        return ok({ approvals: state.holdPendingApprovals(count) });
      },
    },
    // With ticks turned off (PELKROW_STANDIN_STEP_MS=0) a test moves each task by hand.
    { method: "POST", path: "/tasks/:id/advance", handle: ({ params }) => ok(state.advanceTask(params.id)) },
    // A task's budget limit ({ limitUsd }, null for none); a task already past it pauses at once.
    {
      method: "POST",
      path: "/tasks/:id/budget",
      handle: async ({ req, params }) => ok(setTaskLimit(state, params.id, ((await readJsonBody(req)) ?? {}).limitUsd ?? null)),
    },
    // What an automation's notify action would announce, without a mail to run on.
    {
      method: "POST",
      path: "/automations/:name/notice",
      handle: async ({ req, params }) => ok(state.automationNotice(params.name, (await readJsonBody(req)) ?? {})),
    },
  ];
}
