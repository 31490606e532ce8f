// Claude access: settings, browser login with a pasted code, the API key and the account pool.
import { readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { claudeOf } from "../world/claude.js";

export function claudeRoutes({ state }) {
  const claude = () => claudeOf(state);
  const body = async (req) => readJsonBody(req);
  return [
    { method: "GET", path: "/claude", handle: () => ok(claude().settings()) },
    { method: "PUT", path: "/claude", handle: async ({ req }) => ok(claude().save(await body(req))) },
    { method: "GET", path: "/claude/status", handle: () => ok(claude().status()) },
    { method: "POST", path: "/claude/logout", handle: () => ok(claude().logout()) },
    { method: "POST", path: "/claude/login/browser", handle: () => ok(claude().startLogin()) },
    { method: "POST", path: "/claude/login/:id/code", handle: async ({ req, params }) => ok(claude().submitCode(params.id, await body(req))) },
    { method: "DELETE", path: "/claude/login/:id", handle: ({ params }) => ok(claude().endLogin(params.id)) },
    { method: "PUT", path: "/claude/api-key", handle: async ({ req }) => ok(claude().setKey(await body(req))) },
    { method: "DELETE", path: "/claude/api-key", handle: () => ok(claude().deleteKey()) },
    { method: "GET", path: "/claude/accounts", handle: () => ok(claude().accounts()) },
    { method: "PUT", path: "/claude/accounts", handle: async ({ req }) => ok(claude().saveAccounts(await body(req))) },
    { method: "GET", path: "/claude/accounts/:name/status", handle: ({ params }) => ok(claude().status(params.name)) },
    { method: "POST", path: "/claude/accounts/:name/login/browser", handle: ({ params }) => ok(claude().startLogin(params.name)) },
    {
      method: "POST",
      path: "/claude/accounts/:name/login/:id/code",
      handle: async ({ req, params }) => ok(claude().submitCode(params.id, await body(req), params.name)),
    },
    { method: "POST", path: "/claude/accounts/:name/logout", handle: ({ params }) => ok(claude().logout(params.name)) },
    { method: "PUT", path: "/claude/accounts/:name/api-key", handle: async ({ req, params }) => ok(claude().setAccountKey(params.name, await body(req))) },
    { method: "DELETE", path: "/claude/accounts/:name/api-key", handle: ({ params }) => ok(claude().deleteAccountKey(params.name)) },
  ];
}
