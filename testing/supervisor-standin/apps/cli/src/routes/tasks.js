// Tasks: list, create, detail, event replay, the user's controls, and the
// content of the artifacts they produce.
import { readJsonBody } from "../json.js";
import {
  CREATE_TASK_BODY_LIMIT,
  TASK_STATES,
  answerRequest,
  createTaskRequest,
  queryEnum,
  queryInt,
  steerRequest,
} from "../requests.js";
import { fault } from "../faults.js";
import { ok, okText } from "../router.js";

export { TASK_STATES };

export function taskRoutes({ state, events }) {
  return [
    {
      method: "GET",
      path: "/tasks",
      handle: ({ query }) => {
        const tasks = state.listTasks(queryEnum(query, "state", TASK_STATES));
        if (fault("task-state") && tasks.length > 0) tasks[0] = { ...tasks[0], state: "teleporting" };
        return ok({ tasks });
      },
    },
    {
      method: "POST",
      path: "/tasks",
      handle: async ({ req }) => ok(state.createTask(createTaskRequest(await readJsonBody(req, CREATE_TASK_BODY_LIMIT)))),
    },
    { method: "GET", path: "/tasks/:id", handle: ({ params }) => ok(state.taskDetail(params.id)) },
    {
      method: "GET",
      path: "/tasks/:id/events",
      handle: ({ params, query }) => {
        state.run(params.id);
        const since = queryInt(query, "since", { min: 0, fallback: 0 });
        const limit = queryInt(query, "limit", { min: 1, max: 5000, fallback: 1000 });
        return ok({ events: events.taskEvents(params.id, since, limit) });
      },
    },
    { method: "POST", path: "/tasks/:id/pause", handle: ({ params }) => ok(state.pauseTask(params.id, "pause")) },
    { method: "POST", path: "/tasks/:id/stop", handle: ({ params }) => ok(state.pauseTask(params.id, "stop")) },
    { method: "POST", path: "/tasks/:id/resume", handle: ({ params }) => ok(state.resumeTask(params.id)) },
    { method: "POST", path: "/tasks/:id/cancel", handle: ({ params }) => ok(state.cancelTask(params.id)) },
    {
      method: "POST",
      path: "/tasks/:id/answer",
      handle: async ({ req, params }) => ok(state.answerTask(params.id, answerRequest(await readJsonBody(req)))),
    },
    {
      method: "POST",
      path: "/tasks/:id/steer",
      handle: async ({ req, params }) => {
        const { message, when } = steerRequest(await readJsonBody(req));
        return ok(state.steerTask(params.id, message, when));
      },
    },
    {
      method: "POST",
      path: "/tasks/:id/follow-ups/:followUpId/cancel",
      handle: ({ params }) => ok({ followUps: state.cancelFollowUp(params.id, params.followUpId) }),
    },
    { method: "GET", path: "/artifacts/:id/content", handle: ({ params }) => okText(state.artifactContent(params.id)) },
  ];
}
