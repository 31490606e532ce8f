// The routing preset and the named workers' own pause: what the agents screen changes in
// the worker pool besides the slots.
import { HttpError, readJsonBody } from "../json.js";
import { ok } from "../router.js";

const PRESETS = ["frugal", "balanced", "advisor", "max_quality", "offline", "claude_only"];

export function poolRoutes({ state, events }) {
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
    {
      method: "PUT",
      path: "/preset",
      handle: async ({ req }) => {
        const body = await readJsonBody(req);
        const preset = body && body.preset;
        if (!PRESETS.includes(preset)) {
          throw new HttpError(400, "bad_request", `preset must be one of ${PRESETS.join(", ")}`);
        }
        if (state.catalog.preset !== preset) {
          state.catalog.preset = preset;
          events.publish("preset.changed", { preset, by: state.actor });
        }
        return ok({ preset });
      },
    },
    { method: "POST", path: "/roster/:worker/pause", handle: ({ params }) => ok(setNamedPaused(params.worker, true)) },
    { method: "POST", path: "/roster/:worker/resume", handle: ({ params }) => ok(setNamedPaused(params.worker, false)) },
  ];
}
