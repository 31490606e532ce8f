// Model endpoints of the stand-in: servers found on this machine, what a pasted URL serves,
// adding an endpoint, and self-tests that finish a few seconds after they start (announced
// with endpoint.qualified). Also the role table the preset and the Claude mode decide.
import { randomUUID } from "node:crypto";
import { HttpError, nowIso } from "../json.js";
import { bad, requireObject, stateSlot, strict, textMatching } from "./checks.js";
import { claudeOf } from "./claude.js";
import { vaultOf } from "./secrets.js";

const STYLES = ["openai-chat", "openai-responses", "anthropic-messages", "ollama"];
const ROLES = ["triage", "planner", "coder", "tester", "local_reviewer", "final_reviewer", "scribe"];

function envMs(name, fallback) {
  const raw = process.env[name];
  return raw !== undefined && /^\d+$/.test(raw) ? Number(raw) : fallback;
}

// What answers where: a server found by its port; a host named "never-answers" never does. A
// server with `keyed` answers only a request that carries its key.
const SERVERS = [
  { port: "1234", kind: "lmstudio", style: "openai-chat", models: ["qwen2.5-coder-14b-instruct", "nomic-embed-text-v1.5"] },
  { port: "8000", kind: "vllm", style: "openai-chat", models: ["Qwen/Qwen3-Coder-30B-A3B-Instruct"] },
  { port: "8001", kind: "vllm", style: "openai-chat", models: ["Qwen/Qwen3-Coder-30B-A3B-Instruct"], keyed: true },
  { port: "11434", kind: "ollama", style: "openai-chat", models: ["standin-coder", "standin-mini"] },
];

function parseUrl(value, path) {
  if (typeof value !== "string") throw bad(path, "must be a URL");
  try {
    const url = new URL(value);
    if (url.protocol !== "http:" && url.protocol !== "https:") throw new Error();
    return url;
  } catch {
    throw bad(path, "must be an http or https URL");
  }
}

function auth(value, vault) {
  if (value === undefined || value === "none") return value;
  const body = requireObject(value, "auth");
  if (body.vault !== undefined) {
    strict(body, ["vault"], "auth");
    if (typeof body.vault !== "string" || body.vault === "") throw bad("auth.vault", "a vault secret name");
    if (!vault.has(body.vault)) throw bad("auth.vault", `no secret named ${body.vault} in the vault`);
    return body;
  }
  strict(body, ["env"], "auth");
  textMatching(body.env, "auth.env", /^[A-Za-z_][A-Za-z0-9_]*$/, "an environment variable name");
  return body;
}

function rate(rate, trials) {
  return { rate, trials };
}

export class ModelWorld {
  constructor(state) {
    this.state = state;
    this.probeWaitMs = envMs("PELKROW_STANDIN_PROBE_WAIT_MS", 2000);
    this.qualifyMs = envMs("PELKROW_STANDIN_QUALIFY_MS", 3000);
    this.coder = null; // set by the first endpoint added with a coder model
  }

  detect() {
    return {
      endpoints: [
        { url: "http://127.0.0.1:11434/v1", style: "openai-chat", kind: "ollama", models: ["standin-coder", "standin-mini"] },
        { url: "http://127.0.0.1:1234/v1", style: "openai-chat", kind: "lmstudio", models: SERVERS[0].models },
      ],
    };
  }

  async probe(raw) {
    const body = strict(requireObject(raw), ["url", "auth"]);
    const url = parseUrl(body.url, "url");
    auth(body.auth, vaultOf(this.state));
    if (url.hostname.startsWith("never-answers")) {
      // The Supervisor gives up on a server that does not answer; so does the stand-in, sooner.
      await new Promise((resolve) => setTimeout(resolve, this.probeWaitMs));
      return { ok: false, error: `No answer from ${url.host} within 10 seconds`, endpoint: null };
    }
    const server = SERVERS.find((entry) => entry.port === url.port);
    if (server === undefined) return { ok: false, error: `Nothing answered at ${body.url}: connection refused`, endpoint: null };
    if (server.keyed && body.auth?.vault === undefined) {
      return { ok: false, error: `${url.host} answered 401 Unauthorized: it needs an API key`, endpoint: null };
    }
    const kind = server.kind === "vllm" && url.hostname !== "127.0.0.1" ? "openai-compatible" : server.kind;
    return { ok: true, error: null, endpoint: { url: body.url, style: server.style, kind, models: server.models } };
  }

  add(raw) {
    const body = strict(requireObject(raw), ["name", "url", "style", "auth", "models", "coder"]);
    const name = textMatching(body.name, "name", /^[A-Za-z0-9._-]{1,64}$/, 'letters, digits, ".", "_" and "-" only');
    const url = parseUrl(body.url, "url");
    const style = body.style ?? "openai-chat";
    if (!STYLES.includes(style)) throw bad("style", `must be one of ${STYLES.join(", ")}`);
    const endpointAuth = auth(body.auth, vaultOf(this.state));
    const models = body.models ?? [];
    if (!Array.isArray(models) || models.length > 20 || models.some((m) => typeof m !== "string" || m.length < 1 || m.length > 256)) {
      throw bad("models", "at most 20 model names");
    }
    if (body.coder !== undefined && (typeof body.coder !== "string" || body.coder.length < 1 || body.coder.length > 256)) {
      throw bad("coder", "a model name");
    }
    const endpoints = this.state.catalog.endpoints;
    if (endpoints.some((e) => e.name === name)) throw new HttpError(409, "conflict", `An endpoint named ${name} already exists`);
    const served = SERVERS.find((entry) => entry.port === url.port)?.models ?? models;
    const endpoint = {
      name,
      baseUrl: body.url,
      style,
      tags: ["local"],
      health: { ok: true, latencyMs: 18, models: [...new Set([...served, ...models])], checkedAt: nowIso() },
    };
    endpoints.push(endpoint);
    this.state.events.publish("endpoint.health", { endpoint: name, health: endpoint.health });
    let coder = null;
    if (body.coder !== undefined && this.coder === null) coder = this.coder = `${name}:${body.coder}`;
    const qualifications = models.map((model) => this.qualify({ ref: `${name}:${model}` }));
    const lines = [`[[endpoints]]`, `name = "${name}"`, `url = "${body.url}"`, `style = "${style}"`];
    if (endpointAuth !== undefined && endpointAuth !== "none") {
      lines.push(endpointAuth.vault !== undefined ? `auth = { vault = "${endpointAuth.vault}" }` : `auth = { env = "${endpointAuth.env}" }`);
    }
    return { endpoint, appended: `${lines.join("\n")}\n`, coder, qualifications, warnings: [], restartRequired: false };
  }

  qualify(raw) {
    const body = strict(requireObject(raw), ["ref"]);
    const ref = textMatching(body.ref, "ref", /^[^:\s]+:\S+$/, "endpoint:model");
    const endpointName = ref.slice(0, ref.indexOf(":"));
    if (!this.state.catalog.endpoints.some((e) => e.name === endpointName)) {
      throw new HttpError(404, "not_found", `No endpoint named ${endpointName}`);
    }
    const running = { id: `qual-${randomUUID()}`, ref, state: "running", report: null, error: null, startedAt: nowIso(), endedAt: null };
    this.state.catalog.qualifications.unshift(running);
    const timer = setTimeout(() => {
      const done = {
        ...running,
        state: "succeeded",
        endedAt: nowIso(),
        report: {
          model: ref.slice(endpointName.length + 1),
          nativeToolCalls: rate(0.9, 10),
          recoveredToolCalls: rate(0.5, 2),
          json: rate(1, 10),
          editFormats: { searchReplace: rate(0.8, 5), unifiedDiff: rate(0.4, 5), wholeFile: rate(1, 5) },
          tokensPerSecond: 38.4,
          contextTokens: 65536,
          durationMs: this.qualifyMs,
          notes: ["Recovers tool calls written as text."],
        },
      };
      const list = this.state.catalog.qualifications;
      list.splice(list.findIndex((q) => q.id === running.id), 1, done);
      this.state.events.publish("endpoint.qualified", { qualification: done });
    }, this.qualifyMs);
    timer.unref?.();
    return running;
  }

  roles() {
    const preset = this.state.catalog.preset ?? "balanced";
    const claudeMode = claudeOf(this.state).current.mode;
    const local = this.coder ?? "local:standin-coder";
    const claudeRoles = {
      claude_only: ROLES,
      max_quality: ["planner", "coder", "final_reviewer"],
      balanced: ["planner", "final_reviewer"],
      advisor: ["final_reviewer"],
      frugal: ["final_reviewer"],
      offline: [],
    }[preset];
    const roles = ROLES.map((role) => {
      const primary = claudeRoles.includes(role) ? "claude" : role === "triage" || role === "scribe" ? "local:standin-mini" : local;
      const fallback = primary === "claude" ? [local] : [];
      const claudeOff = primary === "claude" && claudeMode === "off";
      return {
        role,
        primary,
        fallback,
        effort: primary === "claude" ? claudeOf(this.state).current.effort : null,
        current: claudeOff ? { ref: local, executor: "local" } : { ref: primary, executor: primary === "claude" ? "claude" : "local" },
        why: claudeOff ? "Claude is off" : null,
      };
    });
    return { preset, claudeMode, roles };
  }
}

export const modelsOf = stateSlot((state) => new ModelWorld(state));
