// The files of the stand-in's repos, made at start: a small TypeScript service with
// nested folders, a generated table of over 20,000 lines, a PNG, a large log that is only
// read in part, and names with spaces and non-ASCII letters. A second repo is empty.

import { EMPTY_REPO } from "./catalog.js";

// Reads answer at most this much of a file's text.
export const READ_LIMIT = 1024 * 1024;
export const BIG_TABLE = "src/data/zip-codes.ts";
export const BIG_TABLE_LINES = 20_480;

function service() {
  const lines = [
    "// The demo service: a tiny HTTP API over an in-memory store of notes.",
    'import http from "node:http";',
    'import { routes } from "./server/routes";',
    'import { parsePort } from "./util/strings";',
    "",
    "export interface Note {",
    "  id: string;",
    "  title: string;",
    "  body: string;",
    "  createdAt: string;",
    "}",
    "",
    "const notes = new Map<string, Note>();",
    "",
  ];
  // Enough small handlers that a line past 120 exists to link to.
  const verbs = ["list", "read", "create", "rename", "archive", "restore", "remove", "count", "search", "export", "import", "tag", "pin", "share"];
  for (const verb of verbs) {
    lines.push(
      `/** ${verb[0].toUpperCase()}${verb.slice(1)}s notes for the API. */`,
      `export function ${verb}Notes(query: string): Note[] {`,
      "  const wanted = query.trim().toLowerCase();",
      "  const found = [...notes.values()].filter((note) => note.title.toLowerCase().includes(wanted));",
      `  console.debug("${verb}", wanted, found.length);`,
      "  return found;",
      "}",
      "",
    );
  }
  lines.push(
    "export function start(port = parsePort(process.env.PORT)): http.Server {",
    "  const server = http.createServer((req, res) => routes(req, res, notes));",
    "  server.listen(port, \"127.0.0.1\");",
    "  return server;",
    "}",
    "",
    "if (process.argv[1]?.endsWith(\"index.ts\")) start();",
  );
  return lines.join("\n") + "\n";
}

function bigTable() {
  const rows = ["// Generated: postal codes and their regions. Do not edit by hand.", "export const zipCodes: [string, string][] = ["];
  for (let i = 0; i < BIG_TABLE_LINES - 3; i++) {
    rows.push(`  ["${String(10000 + i).padStart(5, "0")}", "Region ${(i * 7919) % 97}"],`);
  }
  rows.push("];");
  return rows.join("\n") + "\n";
}

function bigLog() {
  const lines = [];
  for (let i = 0, size = 0; size < READ_LIMIT + 64 * 1024; i += 1) {
    const clock = `${String(Math.floor(i / 3600) % 24).padStart(2, "0")}:${String(Math.floor(i / 60) % 60).padStart(2, "0")}:${String(i % 60).padStart(2, "0")}`;
    const line = `2026-12-01T${clock}Z info request ${i} served in ${(i * 37) % 900} ms`;
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join("\n") + "\n";
}

// A 1 x 1 transparent PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==",
  "base64",
);

function demoFiles() {
  const text = (content) => ({ binary: false, bytes: Buffer.from(content, "utf8") });
  return new Map([
    ["README.md", text("# Demo\n\nA tiny notes API the stand-in's agents work on.\n\n## Run\n\n```sh\nnpm start\n```\n")],
    ["package.json", text('{\n  "name": "demo-notes",\n  "private": true,\n  "scripts": { "start": "tsx src/index.ts", "test": "vitest run" }\n}\n')],
    ["Dockerfile", text("FROM node:22-slim\nWORKDIR /app\nCOPY . .\nRUN npm ci\nCMD [\"npm\", \"start\"]\n")],
    [".github/workflows/ci.yml", text("name: ci\non: [push]\njobs:\n  test:\n    runs-on: ubuntu-latest\n    steps:\n      - uses: actions/checkout@v4\n      - run: npm ci && npm test\n")],
    ["src/index.ts", text(service())],
    ["src/server/routes.ts", text('import type { IncomingMessage, ServerResponse } from "node:http";\nimport { handleNotes } from "./handlers/notes";\n\nexport function routes(req: IncomingMessage, res: ServerResponse, notes: Map<string, unknown>): void {\n  if (req.url?.startsWith("/notes")) return handleNotes(req, res, notes);\n  res.writeHead(404).end();\n}\n')],
    ["src/server/handlers/notes.ts", text('import type { IncomingMessage, ServerResponse } from "node:http";\n\nexport function handleNotes(_req: IncomingMessage, res: ServerResponse, notes: Map<string, unknown>): void {\n  res.writeHead(200, { "content-type": "application/json" });\n  res.end(JSON.stringify([...notes.values()]));\n}\n')],
    ["src/util/strings.ts", text("/** The port from the environment, else 8080. */\nexport function parsePort(text: string | undefined): number {\n  const port = Number(text);\n  return Number.isInteger(port) && port > 0 && port < 65536 ? port : 8080;\n}\n")],
    ["src/util/empty.ts", text("")],
    [BIG_TABLE, text(bigTable())],
    ["tests/fixtures/file1.txt", text("first\n")],
    ["tests/fixtures/file2.txt", text("second\n")],
    ["tests/fixtures/file10.txt", text("tenth\n")],
    ["tests/routes.test.ts", text('import { describe, expect, test } from "vitest";\nimport { parsePort } from "../src/util/strings";\n\ndescribe("parsePort", () => {\n  test("falls back to 8080", () => expect(parsePort("x")).toBe(8080));\n});\n')],
    ["docs/Design notes – Überblick.md", text("# Design notes – Überblick\n\nNotes are kept in memory; a restart forgets them.\n")],
    ["docs/ロードマップ.md", text("# ロードマップ\n\n- Persist notes\n- Search by tag\n")],
    ["assets/logo.png", { binary: true, bytes: PNG }],
    ["logs/access.log", text(bigLog())],
  ]);
}

export class RepoFiles {
  constructor(demoRepo) {
    this.repos = new Map([
      [demoRepo, demoFiles()],
      [EMPTY_REPO, new Map()],
    ]);
  }

  has(repo) {
    return this.repos.has(repo);
  }

  list(repo) {
    return { files: [...this.repos.get(repo).keys()].sort(), truncated: false };
  }

  // A RepoFile, or undefined when the repo holds no such file.
  read(repo, path) {
    const file = this.repos.get(repo).get(path);
    if (file === undefined) return undefined;
    if (file.binary) return { path, size: file.bytes.length, binary: true, content: "", truncated: false };
    const truncated = file.bytes.length > READ_LIMIT;
    // Cut at a character boundary: never inside a UTF-8 sequence.
    let end = truncated ? READ_LIMIT : file.bytes.length;
    while (truncated && end > 0 && (file.bytes[end] & 0xc0) === 0x80) end -= 1;
    const content = file.bytes.subarray(0, end).toString("utf8");
    return { path, size: file.bytes.length, binary: false, content, truncated };
  }
}
