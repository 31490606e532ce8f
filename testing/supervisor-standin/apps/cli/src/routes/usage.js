// Usage and cost per day and model over the last days.
import { ok } from "../router.js";
import { usageOf } from "../world/usage.js";

export function usageRoutes({ state }) {
  return [{ method: "GET", path: "/usage", handle: ({ query }) => ok(usageOf(state).usage(query)) }];
}
