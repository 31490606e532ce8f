// The named workers' own pause: what the agents screen changes in the worker pool besides
// the slots.
import { HttpError } from "../json.js";
import { ok } from "../router.js";

export function rosterPauseRoutes({ state, events }) {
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
    { method: "POST", path: "/roster/:worker/pause", handle: ({ params }) => ok(setNamedPaused(params.worker, true)) },
    { method: "POST", path: "/roster/:worker/resume", handle: ({ params }) => ok(setNamedPaused(params.worker, false)) },
  ];
}
