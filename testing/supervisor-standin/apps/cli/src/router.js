// Table-driven routing: each resource module gives { method, path, handle }
// entries with paths relative to the API base ("/tasks/:id").
import { HttpError, sendError, sendJson, sendText } from "./json.js";

export class Router {
  constructor(base) {
    this.base = base;
    this.entries = [];
  }

  add(routes) {
    for (const route of routes) {
      this.entries.push({ ...route, match: compile(route.path) });
    }
  }

  // Answers the request, or gives false when no route has its path.
  async handle(req, res, url) {
    let rest;
    if (url.pathname === this.base || url.pathname.startsWith(`${this.base}/`)) {
      rest = url.pathname.slice(this.base.length) || "/";
    } else {
      return false;
    }
    let pathMatched = false;
    for (const entry of this.entries) {
      const params = entry.match(rest);
      if (!params) continue;
      pathMatched = true;
      if (entry.method !== req.method) continue;
      try {
        const result = await entry.handle({ req, params, query: url.searchParams });
        if (result.raw) sendText(res, result.status ?? 200, result.body);
        else sendJson(res, result.status ?? 200, result.body);
      } catch (err) {
        if (err instanceof HttpError) sendError(res, err.status, err.code, err.message);
        else sendError(res, 500, "internal", String(err && err.message ? err.message : err));
      }
      return true;
    }
    if (!pathMatched) return false;
    sendError(res, 405, "method_not_allowed", `${req.method} is not allowed on ${url.pathname}`);
    return true;
  }
}

function compile(template) {
  const names = [];
  const pattern = template.replace(/:([A-Za-z_]\w*)/g, (_, name) => {
    names.push(name);
    return "([^/]+)";
  });
  const re = new RegExp(`^${pattern}$`);
  return (path) => {
    const m = re.exec(path);
    if (!m) return null;
    const params = {};
    names.forEach((name, i) => {
      try {
        params[name] = decodeURIComponent(m[i + 1]);
      } catch {
        params[name] = m[i + 1];
      }
    });
    return params;
  };
}

export function ok(body) {
  return { status: 200, body };
}

// A plain-text answer (text/plain; charset=utf-8).
export function okText(text) {
  return { status: 200, body: text, raw: true };
}
