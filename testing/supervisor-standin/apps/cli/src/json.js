// JSON answers and request bodies shared by every route module.

export class HttpError extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

// What every JSON answer and event passes through on its way out (the hostile world's texts).
let outward;
export function setJsonReplacer(replacer) {
  outward = replacer;
}

export function toJsonText(value) {
  return JSON.stringify(value, outward);
}

export function sendJson(res, status, value) {
  const body = toJsonText(value);
  res.writeHead(status, {
    "content-type": "application/json",
    "content-length": Buffer.byteLength(body),
    "cache-control": "no-store",
  });
  res.end(body);
}

export function sendError(res, status, code, message) {
  sendJson(res, status, { error: code, message });
}

export function sendText(res, status, text) {
  res.writeHead(status, {
    "content-type": "text/plain; charset=utf-8",
    "content-length": Buffer.byteLength(text),
    "cache-control": "no-store",
  });
  res.end(text);
}

const BODY_LIMIT = 1024 * 1024;

// The request's JSON body, always an object: every body of the API is one. An empty body reads as {}.
export async function readJsonBody(req, limit = BODY_LIMIT) {
  const chunks = [];
  let size = 0;
  for await (const chunk of req) {
    size += chunk.length;
    if (size > limit) throw new HttpError(413, "too_large", "The request body is too large");
    chunks.push(chunk);
  }
  const text = Buffer.concat(chunks).toString("utf8").trim();
  if (text === "") return {};
  let body;
  try {
    body = JSON.parse(text);
  } catch {
    throw new HttpError(400, "bad_request", "The request body is not valid JSON");
  }
  if (typeof body !== "object" || body === null || Array.isArray(body)) {
    throw new HttpError(400, "bad_request", "The request body must be a JSON object");
  }
  return body;
}

export function nowIso() {
  return new Date().toISOString();
}
