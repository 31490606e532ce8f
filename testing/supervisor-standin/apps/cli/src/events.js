// The event stream: every change becomes a StreamEvent with a `seq` that keeps
// rising across restarts (the last one is kept in the home folder).
import fs from "node:fs";
import path from "node:path";
import { WebSocketServer } from "ws";
import { nowIso } from "./json.js";

export const EVENTS_PATH = "/api/v1/events";
export const SUBPROTOCOL = "pelkrow.v1";
const KEEP = 1000; // events kept for replay to clients that resume with `since`

export class EventHub {
  constructor(home) {
    this.seqFile = path.join(home, "standin-seq");
    this.seq = readSeq(this.seqFile);
    this.recent = [];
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
    const text = JSON.stringify(event);
    for (const client of this.wss.clients) {
      if (client.readyState === client.OPEN) client.send(text);
    }
    return event;
  }

  // Completes a checked upgrade: replays what came after `since`, then goes live.
  accept(req, socket, head, since) {
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      for (const event of this.recent) {
        if (event.seq > since) ws.send(JSON.stringify(event));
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
