// Worker slots: list, pause or resume all, pause or resume one slot.
import { fault } from "../faults.js";
import { HttpError } from "../json.js";
import { ok } from "../router.js";

export function workerRoutes({ state }) {
  const slotOf = (params) => {
    const slot = /^\d+$/.test(params.slot) ? Number(params.slot) : NaN;
    if (!(slot >= 1 && slot <= 32)) throw new HttpError(400, "bad_request", "slot must be a whole number from 1 to 32");
    if (!state.hasSlot(slot)) throw new HttpError(404, "not_found", `No worker slot ${slot}`);
    return slot;
  };
  return [
    {
      method: "GET",
      path: "/workers",
      handle: () => ok(fault("workers-shape") ? state.workersState().workers : state.workersState()),
    },
    { method: "POST", path: "/workers/pause", handle: () => ok(state.setPaused(true)) },
    { method: "POST", path: "/workers/resume", handle: () => ok(state.setPaused(false)) },
    { method: "POST", path: "/workers/:slot/pause", handle: ({ params }) => ok(state.setPaused(true, slotOf(params))) },
    { method: "POST", path: "/workers/:slot/resume", handle: ({ params }) => ok(state.setPaused(false, slotOf(params))) },
  ];
}
