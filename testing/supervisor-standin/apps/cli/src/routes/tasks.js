// Tasks: the list, optionally by state.
import { HttpError } from "../json.js";
import { ok } from "../router.js";

export const TASK_STATES = [
  "inbox", "triaged", "planned", "plan_approval", "in_progress", "checks", "local_review", "claude_review",
  "awaiting_approval", "shipping", "done", "waiting_for_window", "blocked_on_user", "failed", "cancelled",
];

export function taskRoutes({ state }) {
  return [
    {
      method: "GET",
      path: "/tasks",
      handle: ({ query }) => {
        const wanted = query.get("state") ?? undefined;
        if (wanted !== undefined && !TASK_STATES.includes(wanted)) {
          throw new HttpError(400, "bad_request", `Unknown task state ${wanted}`);
        }
        return ok({ tasks: state.listTasks(wanted) });
      },
    },
  ];
}
