// Builds, deployments and deploy environments, newest first.
import { queryInt } from "../requests.js";
import { ok } from "../router.js";
import { Ship } from "../ship.js";

export function shipRoutes() {
  const ship = new Ship();
  const limited = (list, query) => list.slice(0, queryInt(query, "limit", { min: 1, max: 500, fallback: 50 }));
  const byRepo = (list, query) => (query.get("repo") === null ? list : list.filter((x) => x.repo === query.get("repo")));
  return [
    { method: "GET", path: "/builds", handle: ({ query }) => ok({ builds: limited(byRepo(ship.builds(), query), query) }) },
    {
      method: "GET",
      path: "/deployments",
      handle: ({ query }) => {
        const env = query.get("environment");
        const list = byRepo(ship.deployments(), query).filter((d) => env === null || d.environment === env);
        return ok({ deployments: limited(list, query) });
      },
    },
    { method: "GET", path: "/environments", handle: () => ok({ environments: ship.environments() }) },
  ];
}
