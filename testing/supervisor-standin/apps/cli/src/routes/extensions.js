// Extensions with their permission review, and the MCP servers.
import { readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { extensionsOf } from "../world/extensions.js";

export function extensionRoutes({ state }) {
  const world = () => extensionsOf(state);
  return [
    { method: "GET", path: "/extensions", handle: () => ok(world().list()) },
    { method: "POST", path: "/extensions", handle: async ({ req }) => ok(world().install(await readJsonBody(req))) },
    { method: "POST", path: "/extensions/pending/:id/approve", handle: ({ params }) => ok(world().approve(params.id)) },
    { method: "POST", path: "/extensions/pending/:id/reject", handle: ({ params }) => ok(world().reject(params.id)) },
    { method: "POST", path: "/extensions/:id/update", handle: async ({ req, params }) => ok(world().update(params.id, await readJsonBody(req))) },
    { method: "POST", path: "/extensions/:id/enabled", handle: async ({ req, params }) => ok(world().setEnabled(params.id, await readJsonBody(req))) },
    { method: "DELETE", path: "/extensions/:id", handle: ({ params }) => ok(world().remove(params.id)) },
    { method: "GET", path: "/mcp/servers", handle: ({ query }) => ok(world().mcpServers(query)) },
    { method: "DELETE", path: "/mcp/servers/:name", handle: ({ params }) => ok(world().removeMcp(params.name)) },
  ];
}
