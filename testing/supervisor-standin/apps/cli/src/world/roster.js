// Named workers: created, changed and removed in the roster the catalog holds.
import { randomUUID } from "node:crypto";
import { HttpError, nowIso } from "../json.js";
import { bad, boolean, oneOf, requireObject, strict, textMatching } from "./checks.js";

const ROLES = ["triage", "planner", "coder", "tester", "local_reviewer", "final_reviewer", "scribe"];
const COLOURS = ["red", "orange", "yellow", "green", "cyan", "blue", "purple", "pink"];
const ROUTE = /^(claude(@[a-z0-9][a-z0-9_-]{0,23})?(:\S+)?|[^:\s]+:\S+)$/;
const FIELDS = ["name", "type", "avatar", "models", "projects", "instructions", "paused"];

function name(value) {
  const trimmed = typeof value === "string" ? value.trim() : value;
  if (typeof trimmed !== "string" || trimmed.length < 1 || trimmed.length > 40 || !/^[^\s/][^/]*$/.test(trimmed)) {
    throw bad("name", '1 to 40 characters, no "/" and no leading space');
  }
  return trimmed;
}

function avatar(value) {
  strict(requireObject(value, "avatar"), ["glyph", "color"], "avatar");
  const glyph = typeof value.glyph === "string" ? value.glyph.trim() : "";
  if (glyph.length < 1 || glyph.length > 4) throw bad("avatar.glyph", "1 to 4 characters");
  const color = value.color ?? null;
  if (color !== null) oneOf(color, "avatar.color", COLOURS);
  return { glyph, color };
}

function models(value) {
  requireObject(value, "models");
  const out = {};
  for (const [role, choice] of Object.entries(value)) {
    oneOf(role, `models.${role}`, ROLES);
    strict(requireObject(choice, `models.${role}`), ["primary", "fallback"], `models.${role}`);
    const check = (ref, path) => textMatching(typeof ref === "string" ? ref.trim() : ref, path, ROUTE, 'must be "endpoint:model", "claude", "claude:<model>" or "claude@<account>"');
    const fallback = choice.fallback ?? [];
    if (!Array.isArray(fallback) || fallback.length > 8) throw bad(`models.${role}.fallback`, "at most 8 routes");
    out[role] = { primary: check(choice.primary, `models.${role}.primary`).trim(), fallback: fallback.map((ref, i) => check(ref, `models.${role}.fallback.${i}`).trim()) };
  }
  return out;
}

function projects(value, repos) {
  if (!Array.isArray(value) || value.length > 100) throw bad("projects", "at most 100 repo names");
  return value.map((repo, i) => {
    const trimmed = typeof repo === "string" ? repo.trim() : "";
    if (trimmed === "") throw bad(`projects.${i}`, "a repo name");
    if (!repos.includes(trimmed)) throw bad(`projects.${i}`, `unknown repo ${trimmed}`);
    return trimmed;
  });
}

/** A checked create (every member, defaults filled) or update (only what is given). */
function workerFields(raw, { create, types, repos }) {
  const body = strict(requireObject(raw), FIELDS);
  const out = {};
  if (create || body.name !== undefined) out.name = name(body.name);
  if (create || body.type !== undefined) {
    textMatching(body.type, "type", /^[a-z][a-z0-9-]{0,39}$/, 'lowercase letters, digits and "-", starting with a letter');
    if (!types.some((t) => t.id === body.type)) throw bad("type", `no worker type ${body.type}`);
    out.type = body.type;
  }
  if (body.avatar !== undefined) out.avatar = avatar(body.avatar);
  if (body.models !== undefined || create) out.models = models(body.models ?? {});
  if (body.projects !== undefined || create) out.projects = projects(body.projects ?? [], repos);
  if (body.instructions !== undefined || create) {
    const text = body.instructions ?? "";
    if (typeof text !== "string" || text.trim().length > 4000) throw bad("instructions", "at most 4000 characters");
    out.instructions = text.trim();
  }
  if (body.paused !== undefined || create) out.paused = body.paused === undefined ? false : boolean(body.paused, "paused");
  return out;
}

export function rosterChanged(state) {
  state.events.publish("roster.changed", { roster: structuredClone(state.catalog.roster), by: "you" });
}

function context(state) {
  const roster = state.catalog.roster;
  return { roster, types: roster.types, repos: state.catalog.repos.map((r) => r.name) };
}

function findWorker(roster, key) {
  const worker = roster.workers.find((w) => w.id === key || w.name === key);
  if (worker === undefined) throw new HttpError(404, "not_found", `No named worker ${key}`);
  return worker;
}

export function createWorker(state, raw) {
  const { roster, types, repos } = context(state);
  const fields = workerFields(raw, { create: true, types, repos });
  if (roster.workers.some((w) => w.name.toLowerCase() === fields.name.toLowerCase())) {
    throw new HttpError(409, "conflict", `There is already a worker called ${fields.name}`);
  }
  const type = types.find((t) => t.id === fields.type);
  const at = nowIso();
  const worker = {
    id: `worker-${randomUUID()}`,
    ...fields,
    avatar: fields.avatar ?? { glyph: type.initial, color: type.color },
    createdAt: at,
    updatedAt: at,
    running: [],
    problem: null,
  };
  roster.workers.push(worker);
  rosterChanged(state);
  return structuredClone(worker);
}

export function updateWorker(state, key, raw) {
  const { roster, types, repos } = context(state);
  const worker = findWorker(roster, key);
  const fields = workerFields(raw, { create: false, types, repos });
  if (fields.name !== undefined && roster.workers.some((w) => w !== worker && w.name.toLowerCase() === fields.name.toLowerCase())) {
    throw new HttpError(409, "conflict", `There is already a worker called ${fields.name}`);
  }
  Object.assign(worker, fields, { updatedAt: nowIso() });
  rosterChanged(state);
  return structuredClone(worker);
}

export function deleteWorker(state, key) {
  const { roster } = context(state);
  const worker = findWorker(roster, key);
  roster.workers = roster.workers.filter((w) => w !== worker);
  rosterChanged(state);
  return { ok: true };
}
