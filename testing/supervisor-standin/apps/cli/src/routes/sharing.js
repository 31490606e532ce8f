// Guests and approvers, the busy switch, paired phones and the audit log.
import { HttpError, readJsonBody } from "../json.js";
import { queryInt } from "../requests.js";
import { ok } from "../router.js";
import { SharingState } from "../sharing.js";

function guestName(body) {
  const name = typeof body?.name === "string" ? body.name.trim() : "";
  if (name.length < 1 || name.length > 64) throw new HttpError(400, "bad_request", "name: must be 1 to 64 characters");
  if (body.role !== undefined && body.role !== "guest") {
    throw new HttpError(400, "bad_request", "role: the stand-in invites guests only");
  }
  return name;
}

export function sharingRoutes() {
  const sharing = new SharingState();
  return [
    { method: "GET", path: "/guests", handle: () => ok(sharing.list()) },
    { method: "POST", path: "/guests", handle: async ({ req }) => ok(sharing.create(guestName(await readJsonBody(req)))) },
    { method: "POST", path: "/guests/:id/invite", handle: ({ params }) => ok(sharing.reinvite(params.id)) },
    { method: "POST", path: "/guests/:id/pause", handle: ({ params }) => ok(sharing.setState(params.id, "paused")) },
    { method: "POST", path: "/guests/:id/resume", handle: ({ params }) => ok(sharing.setState(params.id, "active")) },
    { method: "POST", path: "/guests/:id/revoke", handle: ({ params }) => ok(sharing.revoke(params.id)) },
    { method: "POST", path: "/guests/:id/wipe", handle: ({ params }) => ok(sharing.wipe(params.id)) },
    {
      method: "PUT",
      path: "/guests/:id/claude",
      handle: async ({ req, params }) => {
        const body = await readJsonBody(req);
        if (typeof body?.useOwnerSubscription !== "boolean") {
          throw new HttpError(400, "bad_request", "useOwnerSubscription: must be true or false");
        }
        return ok(sharing.setClaude(params.id, body.useOwnerSubscription, body.confirmName));
      },
    },
    {
      method: "PUT",
      path: "/sharing/busy",
      handle: async ({ req }) => {
        const body = await readJsonBody(req);
        if (typeof body?.busy !== "boolean") throw new HttpError(400, "bad_request", "busy: must be true or false");
        return ok(sharing.setBusy(body.busy, body.minutes));
      },
    },
    { method: "GET", path: "/devices", handle: () => ok({ devices: sharing.listDevices() }) },
    { method: "DELETE", path: "/devices/:id", handle: ({ params }) => ok(sharing.revokeDevice(params.id)) },
    { method: "POST", path: "/pairing", handle: () => ok(sharing.createPairing()) },
    {
      method: "GET",
      path: "/audit",
      handle: ({ query }) => {
        const since = queryInt(query, "since", { min: 0, fallback: 0 });
        const limit = queryInt(query, "limit", { min: 1, max: 5000, fallback: 1000 });
        return ok({ entries: sharing.auditAfter(since, limit) });
      },
    },
  ];
}
