// Named workers: add, change and remove, and pause or resume one (the list itself is
// served with the catalog).
import { HttpError, readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { createWorker, deleteWorker, updateWorker } from "../world/roster.js";

export function rosterRoutes({ state, events }) {
  const roster = () => state.catalog.roster;
  const named = (key) => {
    const worker = roster().workers.find((w) => w.id === key || w.name === key);
    if (!worker) throw new HttpError(404, "not_found", `No named worker ${key}`);
    return worker;
  };
  const setNamedPaused = (key, paused) => {
    const worker = named(key);
    if (worker.paused !== paused) {
      worker.paused = paused;
      worker.updatedAt = new Date().toISOString();
      events.publish("roster.changed", { roster: structuredClone(roster()), by: state.actor });
    }
    return { ...worker };
  };
  return [
    { method: "POST", path: "/roster", handle: async ({ req }) => ok(createWorker(state, await readJsonBody(req))) },
    { method: "PUT", path: "/roster/:worker", handle: async ({ req, params }) => ok(updateWorker(state, params.worker, await readJsonBody(req))) },
    { method: "DELETE", path: "/roster/:worker", handle: ({ params }) => ok(deleteWorker(state, params.worker)) },
    { method: "POST", path: "/roster/:worker/pause", handle: ({ params }) => ok(setNamedPaused(params.worker, true)) },
    { method: "POST", path: "/roster/:worker/resume", handle: ({ params }) => ok(setNamedPaused(params.worker, false)) },
  ];
}
