// What the console loads at boot besides tasks and approvals: usage windows,
// endpoints, repos, self-tests, the routing preset and the named workers.
import { ok } from "../router.js";

export function catalogRoutes({ state }) {
  const catalog = state.catalog;
  return [
    { method: "GET", path: "/windows", handle: () => ok({ windows: catalog.windows, parkedTasks: catalog.parkedTasks }) },
    { method: "GET", path: "/endpoints", handle: () => ok({ endpoints: catalog.endpoints }) },
    { method: "GET", path: "/repos", handle: () => ok({ repos: catalog.repos }) },
    {
      method: "GET",
      path: "/qualifications",
      handle: ({ query }) => ok({ qualifications: catalog.listQualifications(query.get("ref") ?? undefined) }),
    },
    { method: "GET", path: "/preset", handle: () => ok({ preset: catalog.preset }) },
    { method: "GET", path: "/roster", handle: () => ok(catalog.roster) },
  ];
}
