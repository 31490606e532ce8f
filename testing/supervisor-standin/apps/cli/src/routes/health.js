import { ok } from "../router.js";

export function healthRoutes({ version }) {
  return [{ method: "GET", path: "/health", handle: () => ok({ ok: true, version }) }];
}
