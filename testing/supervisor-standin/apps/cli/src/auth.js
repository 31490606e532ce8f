// Every request must carry "Bearer <token>"; an upgrade may carry the token
// as a subprotocol entry instead.
import { timingSafeEqual } from "node:crypto";

export function hasBearer(req, token) {
  const header = req.headers.authorization;
  return typeof header === "string" && sameText(header, `Bearer ${token}`);
}

const TOKEN_PROTOCOL_PREFIX = "pelkrow-token.";

// A page that talks to the Supervisor directly cannot set headers on its
// WebSocket; it offers the token as a subprotocol entry instead.
export function hasTokenProtocol(req, token) {
  const header = req.headers["sec-websocket-protocol"];
  if (typeof header !== "string") return false;
  return header
    .split(",")
    .map((p) => p.trim())
    .some((p) => p.startsWith(TOKEN_PROTOCOL_PREFIX) && sameText(p.slice(TOKEN_PROTOCOL_PREFIX.length), token));
}

function sameText(a, b) {
  const given = Buffer.from(a, "utf8");
  const wanted = Buffer.from(b, "utf8");
  return given.length === wanted.length && timingSafeEqual(given, wanted);
}
