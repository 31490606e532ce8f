// Malformed requests over real sockets: each is refused with a 4xx or a closed connection,
// and the next good request is served. Every browser suite and the demo stand on this process.
import { randomBytes } from "node:crypto";
import net from "node:net";
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { newHome, start } from "./support.js";

// Sends `head` and gives the status of the answer, or "closed" when the connection ends without one.
// With `reset`, the connection is reset right after the request is written.
function raw(url, head, { reset = false } = {}) {
  const { port } = new URL(url);
  return new Promise((resolve) => {
    const socket = net.connect(Number(port), "127.0.0.1");
    let answer = "";
    socket.setTimeout(20000, () => socket.destroy());
    socket.on("connect", () => {
      socket.write(head);
      if (reset) socket.resetAndDestroy();
    });
    socket.on("data", (chunk) => {
      answer += chunk.toString("latin1");
      const status = /^HTTP\/1\.1 (\d{3}) /.exec(answer);
      if (status && answer.includes("\r\n\r\n")) {
        resolve(Number(status[1]));
        socket.destroy();
      }
    });
    socket.on("error", () => {});
    socket.on("close", () => resolve("closed"));
  });
}

const upgrade = (path, extra = "") =>
  `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
  `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n` +
  `Sec-WebSocket-Protocol: pelkrow.v1\r\n${extra}\r\n`;

describe("malformed requests", () => {
  test("each gets a 4xx or a closed connection, and the stand-in goes on serving", async () => {
    const s = await start(newHome());
    let exited = false;
    s.child.on("exit", () => (exited = true));
    const bearer = `Authorization: Bearer ${s.token}\r\n`;
    try {
      const signIn = await s.call("POST", "/api/v1/mailboxes/work/sign-in", { body: {} });
      assert.equal(signIn.status, 200);
      const finish = `/api/v1/mailboxes/work/sign-in/${signIn.body.id}/finish`;
      const cases = [
        // Refused without a token; the peer is gone before the refusal is written.
        ...Array.from({ length: 4 }, (_, i) => [
          `an upgrade without a token, then a reset (${i + 1})`,
          () => raw(s.discovery.url, upgrade("/api/v1/events"), { reset: true }),
        ]),
        ["an upgrade to //", () => raw(s.discovery.url, upgrade("//", bearer))],
        ["an upgrade to //x?since=1", () => raw(s.discovery.url, upgrade("//x?since=1", bearer))],
        ["GET // with the token", () => raw(s.discovery.url, `GET // HTTP/1.1\r\nHost: 127.0.0.1\r\n${bearer}\r\n`)],
        ["GET //api/v1/health with the token", () => raw(s.discovery.url, `GET //api/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n${bearer}\r\n`)],
        ...[null, [], "flow", 7].flatMap((body) => [
          [`sign-in with the body ${JSON.stringify(body)}`, async () => (await s.call("POST", "/api/v1/mailboxes/work/sign-in", { body })).status],
          [`finish with the body ${JSON.stringify(body)}`, async () => (await s.call("POST", finish, { body })).status],
        ]),
        ["a task steered with the body null", async () => (await s.call("POST", "/api/v1/tasks/nope/steer", { body: null })).status],
      ];
      for (const [what, send] of cases) {
        const answer = await send();
        assert.ok(answer === "closed" || (answer >= 400 && answer < 500), `${what}: ${answer}`);
        const health = await s.call("GET", "/api/v1/health");
        assert.deepEqual(health.body, { ok: true, version: s.discovery.version }, `served after ${what}`);
      }
      // The sign-in that the bad bodies met still finishes with a good one.
      const done = await s.call("POST", finish, { body: { redirectUrl: `http://127.0.0.1:53682/oauth/callback?code=ok&state=${signIn.body.id}` } });
      assert.equal(done.status, 200, JSON.stringify(done.body));
      assert.equal(exited, false);
    } finally {
      await s.stop();
    }
  });
});
