// Starts the stand-in as the shell would (a child with PELKROW_HOME and the
// end-of-input rule) and talks to it over real sockets.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after } from "node:test";
import { fileURLToPath } from "node:url";
import WebSocket from "ws";

export const entry = fileURLToPath(new URL("../apps/cli/bin/pelkrow.js", import.meta.url));
const homes = [];
after(() => homes.forEach((h) => fs.rmSync(h, { recursive: true, force: true })));

export function newHome() {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), "pelkrow-standin-"));
  homes.push(home);
  return home;
}

export async function waitFor(check, what, ms = 10000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

export async function start(home, extraEnv = {}) {
  const child = spawn(process.execPath, [entry, "serve"], {
    env: { ...process.env, PELKROW_HOME: home, PELKROW_STOP_ON_STDIN_EOF: "1", ...extraEnv },
    stdio: ["pipe", "pipe", "inherit"],
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  const discovery = await waitFor(() => {
    try {
      const d = JSON.parse(fs.readFileSync(path.join(home, "supervisor.json"), "utf8"));
      return d.pid === child.pid ? d : null;
    } catch {
      return null;
    }
  }, "supervisor.json");
  const token = fs.readFileSync(path.join(home, "token"), "utf8").trim();
  const call = async (method, route, { auth = `Bearer ${token}`, body } = {}) => {
    const headers = auth ? { authorization: auth } : {};
    if (body !== undefined) headers["content-type"] = "application/json";
    const res = await fetch(`${discovery.url}${route}`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const type = res.headers.get("content-type") ?? "";
    return { status: res.status, type, body: type.startsWith("application/json") ? await res.json() : await res.text() };
  };
  // Closing its input is how the shell asks it to stop.
  const stop = async () => {
    child.stdin.end();
    return exited;
  };
  return { child, discovery, token, call, stop, output: () => output };
}

export function openEvents(discovery, token, { since, protocols = ["pelkrow.v1", `pelkrow-token.${token}`], auth } = {}) {
  const query = since === undefined ? "" : `?since=${since}`;
  const ws = new WebSocket(`${discovery.url.replace("http:", "ws:")}/api/v1/events${query}`, protocols, {
    headers: auth === "" ? {} : { authorization: auth ?? `Bearer ${token}` },
  });
  const events = [];
  ws.on("message", (data) => events.push(JSON.parse(String(data))));
  const opened = new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("unexpected-response", (_req, res) => reject(Object.assign(new Error("refused"), { status: res.statusCode })));
    ws.once("error", reject);
  });
  return { ws, events, opened };
}
