// The event stream: every change becomes a StreamEvent with a `seq` that keeps
// rising across restarts (the last one is kept in the home folder).
import fs from "node:fs";
import path from "node:path";
import { WebSocketServer } from "ws";
import { nowIso, toJsonText } from "./json.js";

export const EVENTS_PATH = "/api/v1/events";
export const SUBPROTOCOL = "pelkrow.v1";
const KEEP = 1000; // events kept for replay to clients that resume with `since`

export class EventHub {
  constructor(home) {
    this.seqFile = path.join(home, "standin-seq");
    this.seq = readSeq(this.seqFile);
    this.recent = [];
    this.byTask = new Map(); // task id -> every event of that task, oldest first
    this.wss = new WebSocketServer({
      noServer: true,
      handleProtocols: (protocols) => (protocols.has(SUBPROTOCOL) ? SUBPROTOCOL : false),
    });
  }

  publish(type, data) {
    this.seq += 1;
    writeSeq(this.seqFile, this.seq);
    const event = { seq: this.seq, at: nowIso(), type, data };
    this.recent.push(event);
    if (this.recent.length > KEEP) this.recent.shift();
    const taskId = eventTaskId(event);
    if (taskId !== undefined) {
      if (!this.byTask.has(taskId)) this.byTask.set(taskId, []);
      this.byTask.get(taskId).push(event);
    }
    const text = toJsonText(event);
    for (const client of this.wss.clients) {
      if (client.readyState === client.OPEN) client.send(text);
    }
    return event;
  }

  // A task's events after `since`, oldest first, at most `limit` of them.
  taskEvents(taskId, since, limit) {
    const all = this.byTask.get(taskId) ?? [];
    return all.filter((e) => e.seq > since).slice(0, limit);
  }

  // Completes a checked upgrade: replays what came after `since`, then goes live.
  accept(req, socket, head, since) {
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      // A frame that breaks the protocol: ws has already closed this connection with the
      // matching code (1002, 1007, 1009); without a listener the error would end the process.
      ws.on("error", () => {});
      for (const event of this.recent) {
        if (event.seq > since) ws.send(toJsonText(event));
      }
    });
  }

  close() {
    for (const client of this.wss.clients) client.terminate();
    this.wss.close();
  }
}

// `since` of the events URL: absent is 0; anything but a whole number >= 0 is refused.
export function parseSince(searchParams) {
  const raw = searchParams.get("since");
  if (raw === null) return 0;
  if (!/^\d+$/.test(raw)) return null;
  const value = Number(raw);
  return Number.isSafeInteger(value) ? value : null;
}

// The task an event belongs to, as the console files it.
export function eventTaskId({ type, data }) {
  switch (type) {
    case "task.created":
    case "task.updated":
      return data.task.id;
    case "task.state_changed":
    case "task.paused":
    case "task.resumed":
    case "task.follow_ups":
    case "step.progress":
      return data.taskId;
    case "step.started":
    case "step.finished":
      return data.step.taskId;
    case "artifact.added":
      return data.artifact.taskId;
    case "approval.requested":
    case "approval.decided":
      return data.approval.taskId;
    default:
      return undefined;
  }
}

function readSeq(file) {
  try {
    const value = Number(fs.readFileSync(file, "utf8").trim());
    return Number.isSafeInteger(value) && value > 0 ? value : 0;
  } catch {
    return 0;
  }
}

function writeSeq(file, seq) {
  try {
    fs.writeFileSync(file, `${seq}\n`);
  } catch {
    // The counter only matters across restarts; a failed write is not fatal.
  }
}
