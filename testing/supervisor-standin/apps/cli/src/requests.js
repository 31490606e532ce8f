// Checks of request bodies and queries, to the same rules the console builds
// them by. A refusal is 400 bad_request naming the member at fault.
import { HttpError } from "./json.js";

export const TASK_STATES = [
  "inbox", "triaged", "planned", "plan_approval", "in_progress", "checks", "local_review", "claude_review",
  "awaiting_approval", "shipping", "done", "waiting_for_window", "blocked_on_user", "failed", "cancelled",
];
const TASK_MODES = ["ask", "plan", "auto_edit", "autonomous"];
const ATTACHMENT_TYPES = new Set([
  "image/png", "image/jpeg", "image/webp", "image/gif", "application/pdf",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  "application/vnd.oasis.opendocument.text", "application/vnd.oasis.opendocument.spreadsheet",
  "application/vnd.oasis.opendocument.presentation", "application/epub+zip", "application/rtf", "application/zip",
  "application/gzip", "application/x-tar", "message/rfc822", "text/plain", "text/markdown", "text/csv",
  "text/tab-separated-values", "text/html", "application/json", "application/xml", "application/yaml",
  "image/svg+xml", "image/tiff",
]);
const ATTACHMENT_MAX_BYTES = 1048576;

/** Four attachments of 1 MiB as base64, plus room for the rest. */
export const CREATE_TASK_BODY_LIMIT = Math.ceil((4 * 1048576 * 4) / 3) + 65536;

function bad(path, message) {
  return new HttpError(400, "bad_request", path ? `${path}: ${message}` : message);
}

function isObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function requireObject(body) {
  if (!isObject(body)) throw bad("", "The request body must be a JSON object");
  return body;
}

// Text trimmed, then held to its bounds; `fallback` when absent (undefined: required).
function text(body, name, { min = 0, max = Infinity, fallback, trim = true } = {}) {
  const value = body[name];
  if (value === undefined) {
    if (fallback === undefined) throw bad(name, "required");
    return fallback;
  }
  if (typeof value !== "string") throw bad(name, "must be text");
  const result = trim ? value.trim() : value;
  if (result.length < min || result.length > max) throw bad(name, `must be ${min} to ${max} characters`);
  return result;
}

function textList(body, name, maxItems, maxLength) {
  const value = body[name];
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.length > maxItems) throw bad(name, `must be at most ${maxItems} texts`);
  return value.map((item, i) => {
    const trimmed = typeof item === "string" ? item.trim() : "";
    if (trimmed.length < 1 || trimmed.length > maxLength) throw bad(`${name}.${i}`, `must be 1 to ${maxLength} characters`);
    return trimmed;
  });
}

function base64DecodedLength(data) {
  const whole = Math.floor((data.length * 3) / 4);
  if (data.endsWith("==")) return whole - 2;
  if (data.endsWith("=")) return whole - 1;
  return whole;
}

function attachment(value, i) {
  const at = `attachments.${i}`;
  if (!isObject(value)) throw bad(at, "must be an object");
  for (const key of Object.keys(value)) {
    if (!["name", "mediaType", "data"].includes(key)) throw bad(`${at}.${key}`, "unknown member");
  }
  const name = text(value, "name", { min: 1, max: 100 });
  if (!/^[^/\\\0]+$/.test(name)) throw bad(`${at}.name`, "a file name, no path");
  if (!ATTACHMENT_TYPES.has(value.mediaType)) throw bad(`${at}.mediaType`, "not an accepted media type");
  const data = value.data;
  if (typeof data !== "string" || data.length < 4 || !/^[A-Za-z0-9+/]*={0,2}$/.test(data)) {
    throw bad(`${at}.data`, "base64");
  }
  if (base64DecodedLength(data) > ATTACHMENT_MAX_BYTES) throw bad(`${at}.data`, "An attachment may be at most 1024 KiB");
  return { name, mediaType: value.mediaType, data };
}

/** The body of createTask, with its defaults filled in. */
export function createTaskRequest(raw) {
  const body = requireObject(raw);
  const prompt = text(body, "prompt", { max: 20000, fallback: "" });
  const repo = text(body, "repo", { min: 1 });
  const title = body.title === undefined ? undefined : text(body, "title", { min: 1, max: 200 });
  const priority = body.priority ?? 2;
  if (!Number.isInteger(priority) || priority < 0 || priority > 4) throw bad("priority", "must be a whole number from 0 to 4");
  const mode = body.mode ?? "auto_edit";
  if (!TASK_MODES.includes(mode)) throw bad("mode", `must be one of ${TASK_MODES.join(", ")}`);
  const playbook = body.playbook;
  if (playbook !== undefined && (typeof playbook !== "string" || !/^[a-z0-9][a-z0-9-]{0,63}$/.test(playbook))) {
    throw bad("playbook", 'lowercase letters, digits and "-"');
  }
  const inputs = body.inputs ?? {};
  if (!isObject(inputs) || Object.values(inputs).some((v) => typeof v !== "string" || v.length > 4000)) {
    throw bad("inputs", "must map names to texts of at most 4000 characters");
  }
  const attachments = body.attachments ?? [];
  if (!Array.isArray(attachments) || attachments.length > 4) throw bad("attachments", "at most 4 attachments");
  attachments.forEach(attachment);
  if (playbook === undefined && prompt === "") throw bad("prompt", "A prompt or a playbook is required");
  return {
    prompt,
    repo,
    title,
    priority,
    checks: textList(body, "checks", 10, 2000),
    mode,
    labels: textList(body, "labels", 50, 100),
    playbook,
    inputs,
  };
}

/** The body of steerTask. */
export function steerRequest(raw) {
  const body = requireObject(raw);
  const message = text(body, "message", { min: 1, max: 8000 });
  const when = body.when ?? "now";
  if (when !== "now" && when !== "after") throw bad("when", "must be now or after");
  return { message, when };
}

/** The body of answerTask. */
export function answerRequest(raw) {
  return text(requireObject(raw), "answer", { min: 1, max: 8000 });
}

// A whole number from the query, or `fallback` when absent.
export function queryInt(query, name, { min, max = Number.MAX_SAFE_INTEGER, fallback }) {
  const raw = query.get(name);
  if (raw === null) return fallback;
  const value = /^\d+$/.test(raw) ? Number(raw) : NaN;
  if (!(value >= min && value <= max)) throw bad(name, `must be a whole number from ${min} to ${max}`);
  return value;
}

// A query member that must be one of `values`, or undefined when absent.
export function queryEnum(query, name, values) {
  const raw = query.get(name) ?? undefined;
  if (raw !== undefined && !values.includes(raw)) throw bad(name, `must be one of ${values.join(", ")}`);
  return raw;
}
