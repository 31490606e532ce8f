// Small checks shared by the stand-in's settings, Claude, model and extension modules: a refusal
// is 400 bad_request naming the member at fault, as the console's records would judge it.
import { HttpError } from "../json.js";

export function bad(path, message) {
  return new HttpError(400, "bad_request", path ? `${path}: ${message}` : message);
}

export function isObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function requireObject(value, path = "") {
  if (!isObject(value)) throw bad(path, path ? "must be an object" : "The request body must be a JSON object");
  return value;
}

/** Refuses members that are not in `allowed`. */
export function strict(value, allowed, path = "") {
  for (const key of Object.keys(value)) {
    if (!allowed.includes(key)) throw bad(path ? `${path}.${key}` : key, "unknown member");
  }
  return value;
}

export function wholeIn(value, path, min, max) {
  if (!Number.isSafeInteger(value) || value < min || value > max) throw bad(path, `must be a whole number from ${min} to ${max}`);
  return value;
}

export function oneOf(value, path, values) {
  if (!values.includes(value)) throw bad(path, `must be one of ${values.join(", ")}`);
  return value;
}

export function textMatching(value, path, pattern, what) {
  if (typeof value !== "string" || !pattern.test(value)) throw bad(path, what);
  return value;
}

export function boolean(value, path) {
  if (typeof value !== "boolean") throw bad(path, "must be true or false");
  return value;
}

/** A key of 8 to 1000 characters without blanks, as the API-key routes take it. */
export function apiKey(body) {
  requireObject(body);
  const key = typeof body.key === "string" ? body.key.trim() : undefined;
  if (key === undefined) throw bad("key", "required");
  if (key.length < 8) throw bad("key", "That does not look like an API key");
  if (key.length > 1000 || !/^\S+$/.test(key)) throw bad("key", "An API key has no spaces or line breaks");
  return key;
}

/** The one-line code a sign-in page shows. */
export function signInCode(body) {
  requireObject(body);
  const code = typeof body.code === "string" ? body.code.trim() : "";
  if (code === "" || code.length > 4000 || /[\r\n]/.test(code)) throw bad("code", "The code is one line");
  return code;
}

export const ACCOUNT_NAME = /^[a-z0-9][a-z0-9_-]{0,23}$/;
export const MODEL_ID = /^[A-Za-z0-9][\w.:@/[\]-]*$/;
export const VAULT_NAME = /^[a-z0-9][a-z0-9_.-]{0,63}$/;
export const EFFORTS = ["low", "medium", "high", "xhigh", "max"];

/** Per-state data kept beside the shared State, made on first use. */
export function stateSlot(make) {
  const slots = new WeakMap();
  return (state) => {
    if (!slots.has(state)) slots.set(state, make(state));
    return slots.get(state);
  };
}
