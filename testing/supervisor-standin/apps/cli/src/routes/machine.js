// System checks, the WSL2 enabler and connecting a Git host.
import { readJsonBody } from "../json.js";
import { Machine } from "../machine.js";
import { ok } from "../router.js";
import { vaultOf } from "../world/secrets.js";

export function machineRoutes({ state }) {
  const machine = new Machine(state);
  return [
    { method: "GET", path: "/system/checks", handle: () => ok(machine.checks()) },
    { method: "POST", path: "/system/wsl/enable", handle: () => ok(machine.enableWsl2()) },
    { method: "POST", path: "/integrations/git-host", handle: async ({ req }) => ok(machine.connect(await readJsonBody(req), vaultOf(state))) },
  ];
}
