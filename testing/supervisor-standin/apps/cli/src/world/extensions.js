// Extensions of the stand-in: an install spec is read, the install waits for the user's
// approval of its permissions, and only an approval makes it count as installed. Also the MCP
// servers tasks get.
import { createHash, randomUUID } from "node:crypto";
import { HttpError, nowIso } from "../json.js";
import { DEMO_REPO } from "../catalog.js";
import { bad, boolean, oneOf, requireObject, stateSlot, strict } from "./checks.js";

const NOTIFIERS = { slack: "Slack", discord: "Discord", teams: "Microsoft Teams", ntfy: "ntfy" };
const NOTIFIER_HOSTS = { slack: "hooks.slack.com", discord: "discord.com", teams: "*.webhook.office.com", ntfy: "ntfy.sh" };
const SPEC_HELP = "use a folder (absolute path), git:<url>[#ref], npm:<name>@<exact version>, index:<name>, claude-plugin:<name>@<marketplace>, marketplace:<folder or git URL>#<plugin> or builtin:<name>";
const PACKAGE = /^(?:@[a-z0-9][a-z0-9._-]*\/)?[a-z0-9][a-z0-9._-]*$/;
const VERSION = /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(?:-[0-9A-Za-z.-]+)?$/;

function none() {
  return { network: [], files: { read: [], write: [] }, secrets: [], supervisorApis: [] };
}

function contents(points, extra = {}) {
  return { points, mcpServers: [], skills: 0, commands: 0, agents: 0, hooks: false, code: [], ...extra };
}

/** What an install spec names, or a 400 saying how to write one. */
export function readSpec(raw) {
  const spec = typeof raw === "string" ? raw.trim() : "";
  if (spec === "" || spec.length > 2000) throw bad("spec", "required, at most 2000 characters");
  const fail = () => bad("spec", `"${spec}" is not an install spec: ${SPEC_HELP}`);
  if (spec.startsWith("/")) return { source: { kind: "path", path: spec }, id: `local/${spec.split("/").filter(Boolean).pop() ?? "folder"}`, version: "0.1.0" };
  const colon = spec.indexOf(":");
  if (colon < 0) throw fail();
  const kind = spec.slice(0, colon);
  const rest = spec.slice(colon + 1);
  switch (kind) {
    case "builtin": {
      if (!Object.hasOwn(NOTIFIERS, rest)) throw bad("spec", `no built-in extension called ${rest}`);
      return { source: { kind: "builtin", name: rest }, id: `@pelkrow/notify-${rest}`, version: "1.0.0", notifier: rest };
    }
    case "npm": {
      const at = rest.lastIndexOf("@");
      const name = at > 0 ? rest.slice(0, at) : "";
      const version = at > 0 ? rest.slice(at + 1) : "";
      if (!PACKAGE.test(name) || !VERSION.test(version)) throw bad("spec", `npm specs name an exact version, like npm:@scope/tool@1.2.3`);
      return { source: { kind: "npm", name, version }, id: name, version };
    }
    case "git": {
      const [url, ref = null] = rest.split("#");
      if (!/^https:\/\/\S+$/.test(url)) throw bad("spec", "git specs take an https URL, like git:https://host/repo.git#v1");
      return { source: { kind: "git", url, ref }, id: url.replace(/\.git$/, "").split("/").pop().toLowerCase(), version: "0.1.0" };
    }
    case "index": {
      if (!PACKAGE.test(rest)) throw fail();
      return { source: { kind: "index", name: rest, version: null }, id: rest, version: "1.0.0" };
    }
    case "claude-plugin": {
      const [name, market] = rest.split("@");
      if (!name || !market || !PACKAGE.test(name)) throw bad("spec", "Claude Code plugins are named claude-plugin:<name>@<marketplace>");
      return { source: { kind: "claude-plugin", id: rest }, id: name, version: "1.0.0", format: "claude-plugin" };
    }
    case "marketplace": {
      const [location, plugin] = rest.split("#");
      if (!location || !plugin) throw bad("spec", "marketplace specs are marketplace:<folder or git URL>#<plugin>");
      return { source: { kind: "marketplace", location, plugin }, id: plugin, version: "1.0.0", format: "claude-plugin" };
    }
    default:
      throw fail();
  }
}

export class ExtensionWorld {
  constructor(state) {
    this.state = state;
    const at = nowIso();
    this.installed = [
      {
        extensionId: "@acme/tracker-tools",
        version: "2.1.0",
        displayName: "Tracker tools",
        description: "Reads and updates issues in the team's tracker.",
        format: "pelkrow",
        source: { kind: "npm", name: "@acme/tracker-tools", version: "2.1.0" },
        resolved: "npm:@acme/tracker-tools@2.1.0",
        integrity: "sha512-standin",
        contributes: contents(["tool", "tracker"], { mcpServers: ["tracker"], skills: 1, code: [{ point: "tracker", placement: "supervisor" }] }),
        report: [],
        permissions: { ...none(), network: ["tracker.example.com"], secrets: ["tracker_token"] },
        enablement: { global: true, repos: { [DEMO_REPO]: false }, guests: {} },
        installedAt: at,
        updatedAt: at,
      },
    ];
    this.pending = [];
    this.mcp = [
      { name: "tracker", repo: null, origin: "extension", extensionId: "@acme/tracker-tools", transport: "stdio", target: "node server.js", hosts: ["tracker.example.com"], secrets: ["tracker_token"], enabled: true, note: null },
      { name: "docs-search", repo: null, origin: "pelkrow", extensionId: null, transport: "http", target: "https://docs.example.com/mcp", hosts: ["docs.example.com"], secrets: [], enabled: true, note: null },
      { name: "db", repo: DEMO_REPO, origin: "mcp.json", extensionId: null, transport: "stdio", target: "npx db-mcp", hosts: [], secrets: [], enabled: false, note: "Waiting for approval of its hosts in the repo's .mcp.json" },
    ];
  }

  announce(extensionId, version, change, pendingId = null) {
    this.state.events.publish("extension.changed", { extensionId, version, change, pendingId, by: "you" });
  }

  list() {
    return { extensions: structuredClone(this.installed), pending: structuredClone(this.pending) };
  }

  install(raw) {
    const body = strict(requireObject(raw), ["spec", "repo"]);
    const read = readSpec(body.spec);
    if (this.installed.some((e) => e.extensionId === read.id)) throw new HttpError(409, "conflict", `${read.id} is already installed`);
    if (this.pending.some((p) => p.extensionId === read.id)) throw new HttpError(409, "conflict", `${read.id} already waits for your approval`);
    const requested = read.notifier
      ? { ...none(), network: [NOTIFIER_HOSTS[read.notifier]], secrets: [`${read.notifier === "ntfy" ? "ntfy_url" : `${read.notifier}_webhook_url`}`] }
      : { ...none(), network: ["api.example.com"], files: { read: ["~/.config/tool"], write: [] } };
    const pending = {
      id: `pending-${randomUUID()}`,
      extensionId: read.id,
      version: read.version,
      displayName: read.notifier ? `${NOTIFIERS[read.notifier]} notifications` : null,
      description: read.notifier ? `Posts approvals and failed tasks to ${NOTIFIERS[read.notifier]}.` : null,
      format: read.format ?? "pelkrow",
      source: read.source,
      resolved: body.spec.trim(),
      integrity: `sha256-${createHash("sha256").update(body.spec.trim()).digest("hex").slice(0, 16)}`,
      contributes: read.notifier ? contents(["notifier"], { code: [{ point: "notifier", placement: "supervisor" }] }) : contents(["tool"], { skills: 2 }),
      report: read.format === "claude-plugin" ? ["its statusLine setting"] : [],
      requested,
      added: requested,
      replaces: null,
      repo: body.repo ?? null,
      createdAt: nowIso(),
    };
    this.pending.push(pending);
    this.announce(pending.extensionId, pending.version, "pending", pending.id);
    return { pending: structuredClone(pending), extension: null };
  }

  takePending(id) {
    const index = this.pending.findIndex((p) => p.id === id);
    if (index < 0) throw new HttpError(404, "not_found", "Nothing waits for approval under that id");
    return this.pending.splice(index, 1)[0];
  }

  approve(id) {
    const pending = this.takePending(id);
    const at = nowIso();
    const previous = this.installed.find((e) => e.extensionId === pending.extensionId);
    const { id: _id, requested, added: _added, replaces, repo: _repo, createdAt: _created, ...shared } = pending;
    const extension = { ...shared, permissions: requested, enablement: previous?.enablement ?? { global: true, repos: {}, guests: {} }, installedAt: previous?.installedAt ?? at, updatedAt: at };
    this.installed = [...this.installed.filter((e) => e.extensionId !== pending.extensionId), extension];
    this.announce(extension.extensionId, extension.version, replaces === null ? "installed" : "updated", id);
    return structuredClone(extension);
  }

  reject(id) {
    const pending = this.takePending(id);
    this.announce(pending.extensionId, pending.version, "rejected", id);
    return { ok: true };
  }

  find(id) {
    const found = this.installed.find((e) => e.extensionId === id);
    if (found === undefined) throw new HttpError(404, "not_found", `No extension ${id} is installed`);
    return found;
  }

  // An update that asks for one more host waits for approval like an install.
  update(id, raw) {
    const body = strict(requireObject(raw), ["spec"]);
    const current = this.find(id);
    if (this.pending.some((p) => p.extensionId === id)) throw new HttpError(409, "conflict", `An update of ${id} already waits for your approval`);
    const [major, minor] = current.version.split(".").map(Number);
    const version = `${major}.${minor + 1}.0`;
    const added = { ...none(), network: [`updates.${id.replace(/[@/]/g, "").replace(/[^a-z0-9.-]/g, "") || "tool"}.example.com`] };
    const requested = { ...current.permissions, network: [...current.permissions.network, ...added.network] };
    const { permissions: _p, enablement: _e, installedAt: _i, updatedAt: _u, ...shared } = current;
    const pending = { ...structuredClone(shared), id: `pending-${randomUUID()}`, version, resolved: body.spec ?? current.resolved, requested, added, replaces: current.version, repo: null, createdAt: nowIso() };
    this.pending.push(pending);
    this.announce(id, version, "pending", pending.id);
    return { pending: structuredClone(pending), extension: null };
  }

  setEnabled(id, raw) {
    const body = strict(requireObject(raw), ["scope", "name", "enabled"]);
    oneOf(body.scope, "scope", ["global", "repo", "guest"]);
    boolean(body.enabled, "enabled");
    if (body.scope !== "global" && (typeof body.name !== "string" || body.name === "")) throw bad("name", "repo and guest scopes need a name");
    const extension = this.find(id);
    if (body.scope === "global") extension.enablement.global = body.enabled;
    else extension.enablement[body.scope === "repo" ? "repos" : "guests"][body.name] = body.enabled;
    extension.updatedAt = nowIso();
    this.announce(id, extension.version, body.enabled ? "enabled" : "disabled");
    return structuredClone(extension);
  }

  remove(id) {
    const extension = this.find(id);
    this.installed = this.installed.filter((e) => e !== extension);
    this.mcp = this.mcp.filter((server) => server.extensionId !== id);
    this.announce(id, extension.version, "removed");
    return { ok: true };
  }

  mcpServers(query) {
    const repo = query.get("repo");
    return { servers: structuredClone(this.mcp.filter((server) => server.repo === null || repo === null || server.repo === repo)) };
  }

  removeMcp(name) {
    if (!/^[\w.-]+$/.test(name) || name === "pelkrow") throw bad("name", 'letters, digits, ".", "_" and "-" only');
    const server = this.mcp.find((entry) => entry.name === name && entry.origin === "pelkrow");
    if (server === undefined) {
      const other = this.mcp.find((entry) => entry.name === name);
      if (other !== undefined) throw new HttpError(409, "conflict", `${name} came from ${other.origin === "extension" ? "an extension" : "a repo's .mcp.json"}; remove it there`);
      throw new HttpError(404, "not_found", `No MCP server named ${name}`);
    }
    this.mcp = this.mcp.filter((entry) => entry !== server);
    return { ok: true };
  }
}

export const extensionsOf = stateSlot((state) => new ExtensionWorld(state));
