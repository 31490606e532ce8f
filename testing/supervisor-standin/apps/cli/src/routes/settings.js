// Settings: read with where each value stands, and save a partial patch to settings.json.
import { readJsonBody } from "../json.js";
import { ok } from "../router.js";
import { settingsOf } from "../world/settings.js";

export function settingsRoutes({ state }) {
  return [
    { method: "GET", path: "/settings", handle: () => ok(settingsOf(state).view()) },
    { method: "PUT", path: "/settings", handle: async ({ req }) => ok(settingsOf(state).save(await readJsonBody(req))) },
  ];
}
