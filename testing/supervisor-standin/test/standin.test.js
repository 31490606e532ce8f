// Runs the stand-in as the shell would (a child with PELKROW_HOME and the
// end-of-input rule) and talks to it over real sockets.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import assert from "node:assert/strict";
import { entry, newHome, openEvents, start, waitFor } from "./support.js";

describe("stand-in Supervisor", () => {
  test("announces itself, checks the token, and cleans up at end of input", async () => {
    const home = newHome();
    const s = await start(home);
    assert.match(s.discovery.url, /^http:\/\/127\.0\.0\.1:\d+$/);
    assert.equal(typeof s.discovery.version, "string");
    assert.match(s.token, /^[0-9a-f]{64}$/);
    assert.equal(fs.statSync(path.join(home, "token")).mode & 0o777, 0o600);

    for (const auth of [undefined, "Bearer wrong", `bearer ${s.token}`, s.token]) {
      const r = await s.call("GET", "/api/v1/health", { auth: auth ?? "" });
      assert.equal(r.status, 401, String(auth));
      assert.equal(r.body.error, "unauthorized");
      assert.equal(typeof r.body.message, "string");
    }
    assert.deepEqual((await s.call("GET", "/api/v1/health")).body, { ok: true, version: s.discovery.version });
    assert.equal((await s.call("POST", "/__standin/approvals", { auth: "", body: { count: 1 } })).status, 401);

    const missing = await s.call("GET", "/api/v1/no/such/route");
    assert.equal(missing.status, 404);
    assert.equal(missing.body.error, "not_found");
    assert.equal((await s.call("PUT", "/api/v1/killswitch")).status, 405);

    const refused = openEvents(s.discovery, s.token, { auth: "Bearer wrong", protocols: ["pelkrow.v1", "pelkrow-token.wrong"] });
    await assert.rejects(refused.opened, (err) => err.status === 401);
    // A page that talks to it directly has only the token subprotocol entry to offer.
    const direct = openEvents(s.discovery, s.token, { auth: "" });
    await direct.opened;
    assert.equal(direct.ws.protocol, "pelkrow.v1");
    direct.ws.close();

    assert.equal(await s.stop(), 0);
    assert.ok(!fs.existsSync(path.join(home, "supervisor.json")));
    assert.ok(!fs.existsSync(path.join(home, "token")));
  });

  test("tray routes change with the commands sent", async () => {
    const s = await start(newHome(), { PELKROW_STANDIN_PENDING_APPROVALS: "2" });
    try {
      const pending = async () => (await s.call("GET", "/api/v1/approvals?status=pending")).body.approvals.length;
      assert.equal(await pending(), 2);

      assert.equal((await s.call("GET", "/api/v1/killswitch")).body.engaged, false);
      const engaged = (await s.call("POST", "/api/v1/killswitch")).body;
      assert.equal(engaged.engaged, true);
      assert.match(engaged.engagedAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z$/);
      assert.equal((await s.call("GET", "/api/v1/killswitch")).body.engaged, true);
      assert.deepEqual((await s.call("DELETE", "/api/v1/killswitch")).body, { engaged: false, engagedAt: null, by: null });

      assert.equal((await s.call("GET", "/api/v1/workers")).body.allPaused, false);
      assert.equal((await s.call("POST", "/api/v1/workers/pause")).body.allPaused, true);
      const one = (await s.call("POST", "/api/v1/workers/2/resume")).body;
      assert.deepEqual(one.workers.map((w) => w.paused), [true, false]);
      assert.equal(one.allPaused, false);
      assert.equal((await s.call("POST", "/api/v1/workers/resume")).body.allPaused, false);
      assert.equal((await s.call("POST", "/api/v1/workers/0/pause")).status, 400);

      const held = await s.call("POST", "/__standin/approvals", { body: { count: 5 } });
      assert.equal(held.body.approvals.length, 5);
      assert.equal(await pending(), 5);
      assert.equal((await s.call("POST", "/__standin/approvals", { body: { count: 1 } })).body.approvals.length, 1);
      assert.equal(await pending(), 1);
      assert.equal((await s.call("GET", "/api/v1/approvals?status=approved")).body.approvals.length, 4);
      for (const bad of [{ count: -1 }, { count: 1.5 }, {}, { count: "2" }]) {
        assert.equal((await s.call("POST", "/__standin/approvals", { body: bad })).status, 400, JSON.stringify(bad));
      }
      assert.equal((await s.call("GET", "/api/v1/approvals?status=maybe")).status, 400);

      const tasks = (await s.call("GET", "/api/v1/tasks")).body.tasks;
      assert.equal(tasks.length, 5);
      assert.deepEqual(tasks.map((t) => t.state).sort(), ["awaiting_approval", "done", "done", "done", "done"]);
      const [approval] = (await s.call("GET", "/api/v1/approvals?status=pending")).body.approvals;
      assert.ok(tasks.some((t) => t.id === approval.taskId));
      const rejected = await s.call("POST", `/api/v1/approvals/${approval.id}/decide`, {
        body: { decision: "reject", reason: "not now" },
      });
      assert.equal(rejected.body.status, "rejected");
      assert.equal(await pending(), 0);
    } finally {
      await s.stop();
    }
  });

  test("event stream: subprotocol, rising seq, since, and seq kept across restarts", async () => {
    const home = newHome();
    let s = await start(home);
    const live = openEvents(s.discovery, s.token);
    await live.opened;
    assert.equal(live.ws.protocol, "pelkrow.v1");

    await s.call("POST", "/api/v1/killswitch");
    await s.call("POST", "/api/v1/workers/pause");
    await s.call("POST", "/__standin/approvals", { body: { count: 1 } });
    await waitFor(() => live.events.length >= 4, "four events");
    assert.deepEqual(live.events.map((e) => e.type), ["killswitch.changed", "workers.changed", "task.created", "approval.requested"]);
    const seqs = live.events.map((e) => e.seq);
    seqs.forEach((seq, i) => assert.ok(Number.isSafeInteger(seq) && seq > 0 && (i === 0 || seq > seqs[i - 1])));
    assert.equal(live.events[0].data.state.engaged, true);
    assert.equal(live.events[1].data.state.allPaused, true);

    const resumed = openEvents(s.discovery, s.token, { since: seqs[1] });
    await resumed.opened;
    await waitFor(() => resumed.events.length >= 2, "replayed events");
    assert.deepEqual(resumed.events.map((e) => e.seq), seqs.slice(2));
    assert.equal((await openEvents(s.discovery, s.token, { since: "x" }).opened.catch((e) => e)).status, 400);
    live.ws.close();
    resumed.ws.close();
    assert.equal(await s.stop(), 0);

    s = await start(home);
    try {
      const again = openEvents(s.discovery, s.token, { since: 0 });
      await again.opened;
      await s.call("POST", "/api/v1/killswitch"); // a fresh instance starts released
      await waitFor(() => again.events.length >= 1, "an event after the restart");
      assert.ok(again.events[0].seq > seqs.at(-1), `${again.events[0].seq} after ${seqs.at(-1)}`);
      again.ws.close();
    } finally {
      await s.stop();
    }
  });

  test("refuses to start beside a live Supervisor of the same home", async () => {
    const home = newHome();
    const s = await start(home);
    try {
      const second = spawn(process.execPath, [entry, "serve"], { env: { ...process.env, PELKROW_HOME: home }, stdio: "pipe" });
      let err = "";
      second.stderr.on("data", (d) => (err += d));
      const code = await new Promise((resolve) => second.on("exit", resolve));
      assert.equal(code, 1);
      assert.match(err, /already runs/);
      assert.equal(JSON.parse(fs.readFileSync(path.join(home, "supervisor.json"), "utf8")).pid, s.child.pid);
    } finally {
      await s.stop();
    }
  });
});
