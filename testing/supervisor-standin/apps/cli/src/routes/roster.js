// Named workers: add, change and remove (the list itself is served with the catalog).
import { readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { createWorker, deleteWorker, updateWorker } from "../world/roster.js";

export function rosterRoutes({ state }) {
  return [
    { method: "POST", path: "/roster", handle: async ({ req }) => ok(createWorker(state, await readJsonBody(req))) },
    { method: "PUT", path: "/roster/:worker", handle: async ({ req, params }) => ok(updateWorker(state, params.worker, await readJsonBody(req))) },
    { method: "DELETE", path: "/roster/:worker", handle: ({ params }) => ok(deleteWorker(state, params.worker)) },
  ];
}
