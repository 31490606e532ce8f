// The event hub meets broken clients over a real socket: each bad frame closes only its own
// connection, with the close code for what was wrong, and the stand-in keeps serving.
import { randomBytes } from "node:crypto";
import net from "node:net";
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { newHome, openEvents, start, waitFor } from "./support.js";

const mask = (payload, key) => Buffer.from(payload.map((byte, i) => byte ^ key[i % 4]));

// One client frame: FIN set, `extra` bits ORed into the first byte (RSV1 is 0x40).
function frame(opcode, payload, { masked = true, extra = 0, announce } = {}) {
  const length = announce ?? payload.length;
  const head = [0x80 | extra | opcode];
  const maskBit = masked ? 0x80 : 0;
  let size;
  if (length < 126) size = Buffer.from([maskBit | length]);
  else if (length < 65536) {
    size = Buffer.alloc(3);
    size[0] = maskBit | 126;
    size.writeUInt16BE(length, 1);
  } else {
    size = Buffer.alloc(9);
    size[0] = maskBit | 127;
    size.writeBigUInt64BE(BigInt(length), 1);
  }
  const key = randomBytes(4);
  return Buffer.concat([Buffer.from(head), size, ...(masked ? [key, mask(payload, key)] : [payload])]);
}

// Opens the events socket by hand, sends the frame and gives the close code the hub answers with.
function closeCodeFor(url, token, bytes) {
  const { port } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), "127.0.0.1");
    let buffer = Buffer.alloc(0);
    let upgraded = false;
    socket.setTimeout(20000, () => socket.destroy(new Error("no close frame came")));
    socket.on("connect", () => {
      socket.write(
        "GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" +
          `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n` +
          `Sec-WebSocket-Protocol: pelkrow.v1\r\nAuthorization: Bearer ${token}\r\n\r\n`,
      );
    });
    socket.on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      if (!upgraded) {
        const end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        assert.match(buffer.subarray(0, end).toString(), /^HTTP\/1\.1 101 /);
        upgraded = true;
        buffer = buffer.subarray(end + 4);
        socket.write(bytes);
      }
      // Skip the replayed events up to the close frame (opcode 8, unmasked, short payload).
      while (buffer.length >= 2) {
        const opcode = buffer[0] & 0x0f;
        let length = buffer[1] & 0x7f;
        let offset = 2;
        if (length === 126) {
          if (buffer.length < 4) return;
          length = buffer.readUInt16BE(2);
          offset = 4;
        } else if (length === 127) {
          if (buffer.length < 10) return;
          length = Number(buffer.readBigUInt64BE(2));
          offset = 10;
        }
        if (buffer.length < offset + length) return;
        if (opcode === 8) {
          resolve(buffer.readUInt16BE(offset));
          socket.destroy();
          return;
        }
        buffer = buffer.subarray(offset + length);
      }
    });
    socket.on("error", reject);
    socket.on("close", () => reject(new Error("closed without a close frame")));
  });
}

describe("event hub and invalid frames", () => {
  test("closes the one connection with the protocol's code and keeps serving", async () => {
    const s = await start(newHome());
    try {
      const listener = openEvents(s.discovery, s.token);
      await listener.opened;
      const cases = [
        ["a ping payload over 125 bytes", frame(0x9, Buffer.alloc(126, 1)), 1002],
        ["an unmasked frame", frame(0x1, Buffer.from("hi"), { masked: false }), 1002],
        ["RSV1 without an extension", frame(0x1, Buffer.from("hi"), { extra: 0x40 }), 1002],
        ["invalid UTF-8 in a text frame", frame(0x1, Buffer.from([0xc3, 0x28])), 1007],
        ["a frame announcing more than 100 MiB", frame(0x2, Buffer.alloc(0), { announce: 100 * 1024 * 1024 + 1 }), 1009],
      ];
      for (const [what, bytes, code] of cases) {
        assert.equal(await closeCodeFor(s.discovery.url, s.token, bytes), code, what);
        assert.deepEqual((await s.call("GET", "/api/v1/health")).body, { ok: true, version: s.discovery.version }, what);
      }
      // A listener that did nothing wrong still gets the events.
      const before = listener.events.length;
      await s.call("POST", "/api/v1/killswitch");
      await waitFor(() => listener.events.length > before, "an event for the listener that did nothing wrong");
      listener.ws.close();
    } finally {
      assert.equal(await s.stop(), 0);
    }
  });
});
