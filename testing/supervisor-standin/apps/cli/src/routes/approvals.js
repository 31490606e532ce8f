// Approvals: the list (optionally by status) and a decision on one.
import { HttpError, readJsonBody } from "../json.js";
import { queryEnum } from "../requests.js";
import { ok } from "../router.js";

const STATUSES = ["pending", "approved", "rejected"];

export function approvalRoutes({ state }) {
  return [
    {
      method: "GET",
      path: "/approvals",
      handle: ({ query }) => {
        return ok({ approvals: state.listApprovals(queryEnum(query, "status", STATUSES)) });
      },
    },
    {
      method: "POST",
      path: "/approvals/:id/decide",
      handle: async ({ req, params }) => {
        const body = await readJsonBody(req);
        const decision = body && body.decision;
        const reason = typeof body?.reason === "string" ? body.reason.trim() : "";
        if (decision !== "approve" && decision !== "reject") {
          throw new HttpError(400, "bad_request", "decision must be approve or reject");
        }
        if (decision === "reject" && (reason.length < 1 || reason.length > 2000)) {
          throw new HttpError(400, "bad_request", "A rejection needs a reason of 1 to 2000 characters");
        }
        const result = state.decideApproval(params.id, decision, decision === "reject" ? reason : null);
        if (result.missing) throw new HttpError(404, "not_found", `No approval ${params.id}`);
        if (result.conflict) throw new HttpError(409, "conflict", "This approval was already decided");
        return ok(result.approval);
      },
    },
  ];
}
