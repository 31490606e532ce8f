// Pausing, runs and dry runs of automations, and the mailboxes with their OAuth sign-ins.
import { HttpError, readJsonBody } from "../json.js";
import { MailState } from "../mail.js";
import { queryEnum, queryInt } from "../requests.js";
import { ok } from "../router.js";

const MAX_RAW = 10_485_760;
const TEST_BODY_LIMIT = MAX_RAW + 65536;

function testRequest(body) {
  const keys = Object.keys(body ?? {});
  if (keys.length === 1 && typeof body.raw === "string" && body.raw.length >= 1 && body.raw.length <= MAX_RAW) return { raw: body.raw };
  if (keys.length === 1 && Number.isInteger(body.recent) && body.recent >= 1 && body.recent <= 20) return { recent: body.recent };
  throw new HttpError(400, "bad_request", "Give raw (the whole mail, up to 10 MiB) or recent (1 to 20), not both");
}

export function mailRoutes({ state }) {
  const mail = new MailState(state);
  state.mail = mail; // for the test controls
  return [
    { method: "POST", path: "/automations/:name/pause", handle: ({ params }) => ok(mail.setPaused(params.name, true)) },
    { method: "POST", path: "/automations/:name/resume", handle: ({ params }) => ok(mail.setPaused(params.name, false)) },
    {
      method: "GET",
      path: "/automations/runs",
      handle: ({ query }) => {
        const all = queryEnum(query, "all", ["true", "false"]) === "true";
        const limit = queryInt(query, "limit", { min: 1, max: 500, fallback: 50 });
        return ok({ runs: mail.listRuns(query.get("automation") ?? undefined, all, limit) });
      },
    },
    {
      method: "POST",
      path: "/automations/:name/test",
      handle: async ({ req, params }) =>
        ok({ results: mail.test(params.name, testRequest(await readJsonBody(req, TEST_BODY_LIMIT))) }),
    },
    { method: "GET", path: "/mailboxes", handle: () => ok({ mailboxes: mail.listMailboxes() }) },
    {
      method: "POST",
      path: "/mailboxes/:name/sign-in",
      handle: async ({ req, params }) => {
        const body = await readJsonBody(req);
        const flow = body.flow ?? "browser";
        if (flow !== "browser" && flow !== "device") throw new HttpError(400, "bad_request", "flow: browser or device");
        return ok(mail.startSignIn(params.name, flow));
      },
    },
    { method: "GET", path: "/mailboxes/:name/sign-in/:id", handle: ({ params }) => ok(mail.getSignIn(params.name, params.id)) },
    {
      method: "POST",
      path: "/mailboxes/:name/sign-in/:id/finish",
      handle: async ({ req, params }) => {
        const body = await readJsonBody(req);
        if (typeof body.redirectUrl !== "string" || body.redirectUrl.length < 1 || body.redirectUrl.length > 8192) {
          throw new HttpError(400, "bad_request", "redirectUrl: 1 to 8192 characters");
        }
        return ok(mail.finishSignIn(params.name, params.id, body.redirectUrl));
      },
    },
    { method: "DELETE", path: "/mailboxes/:name/sign-in/:id", handle: ({ params }) => ok(mail.cancelSignIn(params.name, params.id)) },
    { method: "GET", path: "/mailboxes/:name/oauth", handle: ({ params }) => ok({ ...mail.oauthOf(params.name).oauth }) },
    { method: "DELETE", path: "/mailboxes/:name/oauth", handle: ({ params }) => ok(mail.signOut(params.name)) },
  ];
}
