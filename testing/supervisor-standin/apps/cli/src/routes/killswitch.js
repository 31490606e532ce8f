// The stop-all switch: GET reads it, POST engages it, DELETE releases it.
import { ok } from "../router.js";

export function killSwitchRoutes({ state }) {
  return [
    { method: "GET", path: "/killswitch", handle: () => ok(state.killSwitchState()) },
    { method: "POST", path: "/killswitch", handle: () => ok(state.setKillSwitch(true)) },
    { method: "DELETE", path: "/killswitch", handle: () => ok(state.setKillSwitch(false)) },
  ];
}
