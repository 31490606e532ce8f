// The vault's secrets: names only; a value goes in and never comes back.
import { readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { vaultOf } from "../world/secrets.js";

export function secretRoutes({ state }) {
  return [
    { method: "GET", path: "/secrets", handle: () => ok({ secrets: vaultOf(state).list() }) },
    { method: "PUT", path: "/secrets/:name", handle: async ({ req, params }) => ok(vaultOf(state).setFromBody(params.name, await readJsonBody(req))) },
    {
      method: "DELETE",
      path: "/secrets/:name",
      handle: ({ params }) => {
        vaultOf(state).delete(params.name);
        return ok({ ok: true });
      },
    },
  ];
}
