// The automations the configuration names; read-only in the stand-in.
import { ok } from "../router.js";

export function automationRoutes({ state }) {
  return [{ method: "GET", path: "/automations", handle: () => ok({ automations: state.automations }) }];
}
