// What the composer reaches besides tasks: the playbooks it suggests after "/" and the
// knowledge notes it saves after "#". Notes are kept for the life of the process.
import { randomUUID } from "node:crypto";
import { HttpError } from "./json.js";
import { requireObject } from "./requests.js";

const PLAYBOOKS = [
  {
    name: "add-test",
    description: "Adds a test for one behaviour and makes it pass",
    inputs: [
      { name: "file", description: "The file under test", required: true, default: null },
      { name: "style", description: "The test style to follow", required: false, default: null },
    ],
  },
  { name: "bump-deps", description: "Updates the dependencies and fixes what breaks", inputs: [] },
];

export function playbooksOf(catalog, repo) {
  if (repo !== null && !catalog.repos.some((entry) => entry.name === repo)) return [];
  return PLAYBOOKS.map((playbook) => ({
    ...playbook,
    source: "repo",
    file: `.pelkrow/playbooks/${playbook.name}.md`,
    triggers: [{ type: "manual" }],
    steps: `Run the ${playbook.name} playbook.`,
    success: { checks: ["npm test"], criteria: [] },
    guardrails: { rules: [], protectedPaths: [] },
    route: { mode: null, preset: null },
  }));
}

const notes = [];

function trimmedText(body, name, max, required) {
  const value = body[name];
  if (value === undefined && !required) return undefined;
  if (typeof value !== "string") throw new HttpError(400, "bad_request", `${name}: must be text`);
  const trimmed = value.trim();
  if (trimmed.length < 1 || trimmed.length > max) {
    throw new HttpError(400, "bad_request", `${name}: must be 1 to ${max} characters`);
  }
  return trimmed;
}

/** Saves a note for a repo (repo knowledge) or for the user. */
export function addKnowledge(catalog, raw) {
  const body = requireObject(raw);
  const text = trimmedText(body, "text", 4000, true);
  const repo = trimmedText(body, "repo", 200, false) ?? null;
  if (repo !== null && !catalog.repos.some((entry) => entry.name === repo)) {
    throw new HttpError(404, "not_found", `No repo named ${repo}`);
  }
  const title = trimmedText(body, "title", 120, false) ?? text.split("\n")[0].slice(0, 120);
  const id = `note-${randomUUID()}`;
  const note = {
    id,
    title,
    text,
    source: repo === null ? "user" : "repo",
    repo,
    file: repo === null ? `knowledge/${id}.md` : `.pelkrow/knowledge/${id}.md`,
    triggers: { paths: [], keywords: [], labels: [] },
  };
  notes.push(note);
  return note;
}
