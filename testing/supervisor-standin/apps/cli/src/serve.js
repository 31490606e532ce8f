// `pelkrow serve` for the stand-in: the API under /api/v1 and the events socket
// on 127.0.0.1, announced through supervisor.json and token in PELKROW_HOME.
import { randomBytes } from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { hasBearer, hasTokenProtocol } from "./auth.js";
import { otherLiveSupervisor, removeDiscovery, writeDiscovery } from "./discovery.js";
import { EVENTS_PATH, EventHub, parseSince } from "./events.js";
import { sendError, setJsonReplacer } from "./json.js";
import { guardedRequests, guardedUpgrades, quietSocketErrors, requestUrl } from "./guard.js";
import { State } from "./state.js";
import { Router } from "./router.js";
import { CONTROL_BASE, controlRoutes } from "./routes/standin.js";
import { seedDemoWorld } from "./demo-world.js";
import { hostileReplacer, seedHostileWorld } from "./hostile-world.js";
import { Helpdesk } from "./helpdesk.js";
import { apiRouteTables } from "./route-tables.js";

export const VERSION = "0.0.0-standin";
const API_BASE = "/api/v1";

export function homeFolder(env = process.env) {
  const home = env.PELKROW_HOME && env.PELKROW_HOME.length > 0 ? env.PELKROW_HOME : path.join(os.homedir(), ".pelkrow");
  return path.resolve(home);
}

function intFromEnv(env, name, fallback, max) {
  const raw = env[name];
  if (raw === undefined || raw === "") return fallback;
  const value = /^\d+$/.test(raw) ? Number(raw) : NaN;
  if (!(value >= 0 && value <= max)) throw new Error(`${name} must be a whole number from 0 to ${max}`);
  return value;
}

export async function serve(env = process.env) {
  const home = homeFolder(env);
  fs.mkdirSync(home, { recursive: true });
  const other = otherLiveSupervisor(home);
  if (other !== null) throw new Error(`a Supervisor already runs for ${home} (pid ${other})`);

  const token = randomBytes(32).toString("hex");
  const events = new EventHub(home);
  const demo = env.PELKROW_STANDIN_DEMO === "1";
  const state = new State(events, {
    // The demo's running tasks hold two slots: a third lets a new task start.
    workerSlots: intFromEnv(env, "PELKROW_STANDIN_WORKERS", demo ? 3 : 2, 32),
    stepMs: intFromEnv(env, "PELKROW_STANDIN_STEP_MS", 250, 60000),
  });
  state.holdPendingApprovals(intFromEnv(env, "PELKROW_STANDIN_PENDING_APPROVALS", 0, 5000));
  const context = { state, events, version: VERSION };
  if (demo) {
    seedDemoWorld(state, { extraTasks: intFromEnv(env, "PELKROW_STANDIN_DEMO_TASKS", 0, 10000) });
    // The whole world from the start: the helpdesk's waiting reply is in the inbox before any visit to Tickets.
    context.helpdesk = new Helpdesk(state, events);
    if (env.PELKROW_STANDIN_HOSTILE === "1") {
      seedHostileWorld(state);
      setJsonReplacer(hostileReplacer);
    }
  }
  const api = new Router(API_BASE);
  for (const routes of await apiRouteTables()) api.add(routes(context));
  const control = new Router(CONTROL_BASE);
  control.add(controlRoutes(context));

  const server = http.createServer(guardedRequests(async (req, res) => {
    if (!hasBearer(req, token)) {
      sendError(res, 401, "unauthorized", "A valid bearer token is required");
      return;
    }
    const url = requestUrl(req);
    if (url === null) {
      sendError(res, 400, "bad_request", "The request target is not a path");
      return;
    }
    if (!(await api.handle(req, res, url)) && !(await control.handle(req, res, url))) {
      sendError(res, 404, "not_found", `No route for ${req.method} ${url.pathname}`);
    }
  }));
  quietSocketErrors(server);

  server.on("upgrade", guardedUpgrades((req, socket, head) => {
    const refuse = (status, reason, code, message) => {
      const body = JSON.stringify({ error: code, message });
      socket.end(
        `HTTP/1.1 ${status} ${reason}\r\nconnection: close\r\ncontent-type: application/json\r\n` +
          `content-length: ${Buffer.byteLength(body)}\r\n\r\n${body}`,
      );
    };
    if (!hasBearer(req, token) && !hasTokenProtocol(req, token)) {
      return refuse(401, "Unauthorized", "unauthorized", "A valid bearer token is required");
    }
    const url = requestUrl(req);
    if (url === null) return refuse(400, "Bad Request", "bad_request", "The request target is not a path");
    if (url.pathname !== EVENTS_PATH) return refuse(404, "Not Found", "not_found", `No socket at ${url.pathname}`);
    const since = parseSince(url.searchParams);
    if (since === null) return refuse(400, "Bad Request", "bad_request", "since must be a whole number, 0 or more");
    events.accept(req, socket, head, since);
  }));

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  });
  const { port } = server.address();
  const url = `http://127.0.0.1:${port}`;
  writeDiscovery(home, { url, token, version: VERSION });
  console.log(`pelkrow stand-in ${VERSION}: listening on ${url} for ${home} (pid ${process.pid})`);

  let stopping = false;
  const stop = (why) => {
    if (stopping) return;
    stopping = true;
    console.log(`pelkrow stand-in: stopping (${why})`);
    removeDiscovery(home);
    state.stopRuns();
    events.close();
    server.closeAllConnections();
    server.close(() => process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
  };
  process.on("SIGINT", () => stop("SIGINT"));
  process.on("SIGTERM", () => stop("SIGTERM"));
  process.on("SIGHUP", () => stop("SIGHUP"));
  process.on("exit", () => removeDiscovery(home));
  if (env.PELKROW_STOP_ON_STDIN_EOF === "1") {
    process.stdin.on("end", () => stop("end of input"));
    process.stdin.on("error", () => stop("input error"));
    process.stdin.resume();
  }
}
