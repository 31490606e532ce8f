// The composer's playbook suggestions and knowledge notes.
import { readJsonBody } from "../json.js";
import { addKnowledge, playbooksOf } from "../composer.js";
import { ok } from "../router.js";

export function composerRoutes({ state }) {
  return [
    {
      method: "GET",
      path: "/playbooks",
      handle: ({ query }) => ok({ playbooks: playbooksOf(state.catalog, query.get("repo")), errors: [] }),
    },
    { method: "POST", path: "/knowledge", handle: async ({ req }) => ok(addKnowledge(state.catalog, await readJsonBody(req))) },
  ];
}
