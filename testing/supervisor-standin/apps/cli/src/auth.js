// Every request and upgrade must carry "Bearer <token>".
import { timingSafeEqual } from "node:crypto";

export function hasBearer(req, token) {
  const header = req.headers.authorization;
  if (typeof header !== "string") return false;
  const given = Buffer.from(header, "utf8");
  const wanted = Buffer.from(`Bearer ${token}`, "utf8");
  return given.length === wanted.length && timingSafeEqual(given, wanted);
}
