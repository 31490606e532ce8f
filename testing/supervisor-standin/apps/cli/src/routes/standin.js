// Test-only controls, under their own prefix so they never look like the real API.
import { HttpError, readJsonBody } from "../json.js";
import { setTaskLimit } from "../budgets.js";
import { ok } from "../router.js";
import { repoFilesOf } from "./repos.js";

export const CONTROL_BASE = "/__standin";
const MAX_HELD = 5000;
// Outside text as long as a test needs (model output, file names, whole files).
const OUTSIDE_TEXT_LIMIT = 16 * 1024 * 1024;

const text = (value, what) => {
  if (typeof value !== "string") throw new HttpError(400, "bad_request", `${what} must be a string`);
  return value;
};

// Plain objects merge member by member; anything else replaces what was there.
function merge(target, fields) {
  const plain = (value) => value !== null && typeof value === "object" && !Array.isArray(value);
  for (const [name, value] of Object.entries(fields)) {
    if (plain(value) && plain(target[name])) merge(target[name], value);
    else target[name] = value;
  }
  return target;
}

// The records a test may rewrite, by kind and key; `announce` tells the console where the
// Supervisor would.
function records(state) {
  const found = (record, what) => {
    if (!record) throw new HttpError(404, "not_found", `No ${what}`);
    return record;
  };
  return {
    task: (key) => ({ record: state.run(key).task, announce: (task) => state.events.publish("task.updated", { task: { ...task } }) }),
    approval: (key) => ({ record: found(state.approvals.find((a) => a.id === key), `approval ${key}`) }),
    automation: (key) => ({ record: found(state.automations.find((a) => a.name === key), `automation ${key}`) }),
    // A run as listed and as its automation's recent runs show it.
    run: (key) => {
      const run = found(state.mail?.runs.find((r) => r.id === key), `run ${key}`);
      return {
        record: run,
        announce: (updated) => {
          for (const automation of state.automations) {
            automation.recentRuns = automation.recentRuns.map((r) => (r.id === key ? structuredClone(updated) : r));
          }
        },
      };
    },
    mailbox: (key) => ({ record: state.mail.mailbox(key) }),
    // A stored mail of the dry runs, by its place in the inbox (0: the newest).
    mail: (key) => ({ record: found(state.mail?.inbox[Number(key)], `mail ${key}`) }),
  };
}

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
    // A progress message of the task's running step, as its agent would send it.
    {
      method: "POST",
      path: "/tasks/:id/progress",
      handle: async ({ req, params }) => {
        const run = state.run(params.id);
        const message = await readJsonBody(req, OUTSIDE_TEXT_LIMIT);
        if (!run.step) throw new HttpError(409, "conflict", `Task ${params.id} has no running step`);
        if (typeof message.type !== "string") throw new HttpError(400, "bad_request", "type must be a string");
        run.progress(message);
        return ok({ task: { ...run.task } });
      },
    },
    // An artifact of the task ({ kind, name, mediaType, content }).
    {
      method: "POST",
      path: "/tasks/:id/artifacts",
      handle: async ({ req, params }) => {
        const run = state.run(params.id);
        const body = await readJsonBody(req, OUTSIDE_TEXT_LIMIT);
        run.addArtifact(text(body.kind, "kind"), text(body.name, "name"), text(body.mediaType, "mediaType"), text(body.content, "content"));
        return ok({ artifact: { ...run.artifacts.at(-1) } });
      },
    },
    // Fields of a record as the Supervisor might have them (long or hostile outside text).
    {
      method: "PATCH",
      path: "/records/:kind/:key",
      handle: async ({ req, params }) => {
        const table = records(state);
        if (!Object.hasOwn(table, params.kind)) throw new HttpError(404, "not_found", `No record kind ${params.kind}: ${Object.keys(table).join(", ")}`);
        const fields = await readJsonBody(req, OUTSIDE_TEXT_LIMIT);
        if (fields === null || typeof fields !== "object" || Array.isArray(fields)) throw new HttpError(400, "bad_request", "give the fields as an object");
        const { record, announce } = table[params.kind](params.key);
        merge(record, fields);
        announce?.(record);
        return ok(structuredClone(record));
      },
    },
    // A text file added to (or replaced in) a repo ({ path, content }).
    {
      method: "POST",
      path: "/repos/:name/files",
      handle: async ({ req, params }) => {
        const repos = repoFilesOf(state);
        if (!repos.has(params.name)) throw new HttpError(404, "not_found", `No repo ${params.name}`);
        const body = await readJsonBody(req, OUTSIDE_TEXT_LIMIT);
        const path = text(body.path, "path");
        repos.repos.get(params.name).set(path, { binary: false, bytes: Buffer.from(text(body.content, "content"), "utf8") });
        return ok(repos.list(params.name));
      },
    },
  ];
}
