// A created task's scripted run and the user's controls over it. Ticks are
// turned off so each beat is taken by hand and the order is exact.
import { createHash } from "node:crypto";
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { newHome, start } from "./support.js";

const REPO = "standin/demo";

// Every beat of a task in auto_edit mode, as event types.
const SCRIPT = [
  ["step.started"],
  ["artifact.added", "step.finished", "task.state_changed"],
  ["task.state_changed", "step.started", "step.progress"],
  ["step.progress", "step.progress"],
  ["step.progress", "step.progress", "step.progress"],
  ["step.progress", "step.progress", "step.progress", "step.progress", "step.progress", "step.progress"],
  ["step.progress", "artifact.added", "step.progress", "step.finished"],
  ["task.state_changed", "step.started"],
  ["artifact.added", "artifact.added", "step.finished"],
  ["task.state_changed", "step.started", "step.progress"],
  ["step.progress", "artifact.added", "step.progress", "step.finished", "artifact.added", "artifact.added"],
  ["task.state_changed", "approval.requested"],
];

describe("a created task", () => {
  let s;
  before(async () => {
    // Tasks left mid-run hold their slots; enough slots for every test here.
    s = await start(newHome(), { PELKROW_STANDIN_STEP_MS: "0", PELKROW_STANDIN_WORKERS: "8" });
  });
  after(() => s.stop());

  const create = async (body) => {
    const r = await s.call("POST", "/api/v1/tasks", { body: { repo: REPO, ...body } });
    assert.equal(r.status, 200, JSON.stringify(r.body));
    return r.body;
  };
  const advance = (id) => s.call("POST", `/__standin/tasks/${id}/advance`);
  const events = async (id, query = "") => (await s.call("GET", `/api/v1/tasks/${id}/events${query}`)).body.events;
  const types = async (id, since = 0) => (await events(id, `?since=${since}`)).map((e) => e.type);
  const lastSeq = async (id) => (await events(id)).at(-1).seq;
  const post = (id, action, body) => s.call("POST", `/api/v1/tasks/${id}/${action}`, { body });
  const decide = (approvalId, body) => s.call("POST", `/api/v1/approvals/${approvalId}/decide`, { body });

  test("takes outside text from a test: progress of the running step, artifacts, repo files", async () => {
    const task = await create({ prompt: "Long text" });
    const progress = (body) => s.call("POST", `/__standin/tasks/${task.id}/progress`, { body });
    const say = { type: "assistant", turn: 1, text: "x".repeat(2 * 1024 * 1024) };
    assert.equal((await progress(say)).status, 409, "no step runs yet");
    for (let i = 0; i < 3; i++) await advance(task.id); // the agent step runs
    assert.equal((await progress({ text: "no type" })).status, 400);
    assert.equal((await progress(say)).status, 200, "a body past the API's own limit");
    assert.equal((await events(task.id)).at(-1).data.message.text.length, say.text.length);

    const artifact = (body) => s.call("POST", `/__standin/tasks/${task.id}/artifacts`, { body });
    assert.equal((await artifact({ kind: "log", name: "a.log", mediaType: "text/plain" })).status, 400);
    const added = (await artifact({ kind: "log", name: "a.log", mediaType: "text/plain", content: "ok\n" })).body.artifact;
    assert.equal((await s.call("GET", `/api/v1/artifacts/${added.id}/content`)).body, "ok\n");

    const path = "evil/\u202Etxt.exe.md";
    const listed = await s.call("POST", `/__standin/repos/${encodeURIComponent(REPO)}/files`, { body: { path, content: "hi\n" } });
    assert.ok(listed.body.files.includes(path));
    const read = await s.call("GET", `/api/v1/repos/${encodeURIComponent(REPO)}/file?path=${encodeURIComponent(path)}`);
    assert.equal(read.body.content, "hi\n");
    assert.equal((await s.call("POST", "/__standin/repos/nope/files", { body: { path, content: "" } })).status, 404);
  });

  test("takes fields of its records from a test, merged into what is there", async () => {
    const task = await create({ prompt: "Patched" });
    const patch = (kind, key, body) => s.call("PATCH", `/__standin/records/${kind}/${encodeURIComponent(key)}`, { body });
    const long = "T".repeat(1024 * 1024);
    assert.equal((await patch("task", task.id, { title: long, stateReason: "why" })).status, 200);
    const listed = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.task;
    assert.deepEqual([listed.title.length, listed.stateReason, listed.repo], [long.length, "why", REPO]);
    assert.equal((await events(task.id)).at(-1).type, "task.updated");

    // Nested members merge: the mailbox keeps its provider while its error changes.
    const box = (await patch("mailbox", "work", { oauth: { lastError: long } })).body;
    assert.deepEqual([box.oauth.provider, box.oauth.lastError.length], ["google", long.length]);
    // A run changes where it is listed and in its automation's recent runs.
    const [run] = (await s.call("GET", "/api/v1/automations/runs?all=true")).body.runs;
    assert.equal((await patch("run", run.id, { reason: "R", gate: { detail: "G" } })).status, 200);
    const automation = (await s.call("GET", "/api/v1/automations")).body.automations.find((a) => a.name === run.automation);
    const again = automation.recentRuns.find((r) => r.id === run.id);
    assert.deepEqual([again.reason, again.gate.detail, again.gate.allowed], ["R", "G", run.gate.allowed]);

    assert.equal((await patch("nothing", "x", {})).status, 404);
    assert.equal((await patch("task", "task-none", {})).status, 404);
    assert.equal((await patch("automation", "invoices", [1])).status, 400);
  });

  test("runs its script beat by beat, then waits for the approval", async () => {
    const task = await create({ prompt: "  Add a greeting\nand more  " });
    assert.equal(task.title, "Add a greeting");
    assert.equal(task.prompt, "Add a greeting\nand more");
    assert.deepEqual(await types(task.id), ["task.created"]);

    for (const beat of SCRIPT) {
      const since = await lastSeq(task.id);
      assert.equal((await advance(task.id)).status, 200);
      assert.deepEqual(await types(task.id, since), beat);
    }
    assert.equal((await advance(task.id)).status, 409, "waits for the user");

    const detail = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body;
    assert.equal(detail.task.state, "awaiting_approval");
    assert.deepEqual(detail.steps.map((st) => [st.kind, st.state]), [
      ["triage", "succeeded"],
      ["agent", "succeeded"],
      ["gates", "succeeded"],
      ["review", "succeeded"],
    ]);
    assert.deepEqual(detail.artifacts.map((a) => a.kind), ["plan", "diff", "gates", "log", "review", "walkthrough", "screenshot"]);
    const artifact = detail.artifacts.find((a) => a.kind === "diff");
    const content = await s.call("GET", `/api/v1/artifacts/${artifact.id}/content`);
    assert.equal(content.type, "text/plain; charset=utf-8");
    assert.match(content.body, /^\+Add a greeting$/m);
    assert.equal(artifact.sha256, createHash("sha256").update(content.body).digest("hex"));
    assert.equal(artifact.size, Buffer.byteLength(content.body));
    assert.equal(artifact.stepId, detail.steps[1].id);

    const [approval] = detail.approvals;
    assert.equal(approval.status, "pending");
    await s.call("POST", `/api/v1/approvals/${approval.id}/decide`, { body: { decision: "approve" } });
    assert.equal((await s.call("GET", `/api/v1/tasks/${task.id}`)).body.task.state, "done");
    assert.equal((await post(task.id, "pause")).status, 409, "an ended task takes no controls");

    const all = await events(task.id);
    assert.deepEqual(all.map((e) => e.seq), [...all.map((e) => e.seq)].sort((a, b) => a - b));
    const page = await events(task.id, `?since=${all[2].seq}&limit=3`);
    assert.deepEqual(page.map((e) => e.seq), all.slice(3, 6).map((e) => e.seq));
    for (const bad of ["?limit=0", "?limit=5001", "?since=-1", "?since=x"]) {
      assert.equal((await s.call("GET", `/api/v1/tasks/${task.id}/events${bad}`)).status, 400, bad);
    }
    assert.equal((await s.call("GET", "/api/v1/tasks/nope/events")).status, 404);
    assert.equal((await s.call("GET", "/api/v1/artifacts/nope/content")).status, 404);
  });

  test("pause holds the run; stop gives up the running step and resume starts it again", async () => {
    const task = await create({ prompt: "Pause me" });
    for (let i = 0; i < 3; i++) await advance(task.id); // the agent step runs

    const paused = await post(task.id, "pause");
    assert.match(paused.body.pausedAt, /Z$/);
    assert.equal((await advance(task.id)).status, 409);
    assert.equal((await post(task.id, "pause")).status, 409);
    const since = await lastSeq(task.id);
    assert.equal((await post(task.id, "resume")).body.pausedAt, null);
    const [pausedEvent] = (await events(task.id)).filter((e) => e.type === "task.paused");
    assert.deepEqual(pausedEvent.data, { taskId: task.id, by: "you", from: "in_progress", how: "pause" });
    assert.deepEqual(await types(task.id, since), ["task.resumed"]);
    assert.equal((await post(task.id, "resume")).status, 409, "not paused");

    await post(task.id, "stop");
    const stopped = (await events(task.id)).filter((e) => e.type === "step.finished").at(-1);
    assert.equal(stopped.data.step.state, "interrupted");
    await post(task.id, "resume");
    await advance(task.id);
    const steps = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.steps;
    assert.deepEqual(steps.map((st) => [st.kind, st.state]), [
      ["triage", "succeeded"],
      ["agent", "interrupted"],
      ["agent", "running"],
    ]);
  });

  test("steering: now reaches a working agent, otherwise the message waits in the queue", async () => {
    const task = await create({ prompt: "Steer me" });
    const early = await post(task.id, "steer", { message: " first " });
    assert.equal(early.body.delivery, "next_step");
    const queued = (await events(task.id)).filter((e) => e.type === "task.follow_ups").at(-1);
    assert.deepEqual(queued.data.followUps.map((f) => [f.id, f.text]), [[early.body.followUpId, "first"]]);

    for (let i = 0; i < 3; i++) await advance(task.id); // the agent starts and takes the queue
    const steers = (await events(task.id)).filter((e) => e.type === "step.progress" && e.data.message.type === "steer");
    assert.deepEqual(steers.map((e) => e.data.message), [{ type: "steer", text: "first", followUpId: early.body.followUpId }]);
    assert.deepEqual((await events(task.id)).filter((e) => e.type === "task.follow_ups").at(-1).data.followUps, []);

    assert.deepEqual((await post(task.id, "steer", { message: "now" })).body, { delivery: "now" });
    const later = await post(task.id, "steer", { message: "after", when: "after" });
    assert.equal(later.body.delivery, "queued");
    const kept = await post(task.id, "steer", { message: "keep", when: "after" });
    const cancel = (followUpId) => post(task.id, `follow-ups/${followUpId}/cancel`);
    const left = await cancel(later.body.followUpId);
    assert.deepEqual(left.body.followUps.map((f) => f.id), [kept.body.followUpId]);
    assert.equal((await cancel(later.body.followUpId)).status, 409, "already gone");
    assert.equal((await cancel(early.body.followUpId)).status, 409, "delivered");
    for (const bad of [{}, { message: "  " }, { message: "x", when: "soon" }]) {
      assert.equal((await post(task.id, "steer", bad)).status, 400, JSON.stringify(bad));
    }
  });

  test("an ask-mode task asks, waits for the answer, then goes on", async () => {
    const task = await create({ prompt: "Ask me", mode: "ask" });
    assert.equal((await post(task.id, "answer", { answer: "early" })).status, 409);
    for (let i = 0; i < 4; i++) await advance(task.id);
    const blocked = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.task;
    assert.equal(blocked.state, "blocked_on_user");
    assert.equal((await advance(task.id)).status, 409);
    assert.equal((await post(task.id, "answer", { answer: " " })).status, 400);

    const [question] = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.approvals;
    assert.deepEqual([question.action, question.status, question.summary], ["answer_question", "pending", "Should the new line go at the top of README.md?"]);

    const answered = await post(task.id, "answer", { answer: "At the top" });
    assert.equal(answered.body.state, "in_progress");
    await advance(task.id);
    const last = (await events(task.id)).slice(-6).map((e) => e.data.message?.type ?? e.type);
    assert.deepEqual(last, ["approval.decided", "task.state_changed", "steer", "tool_call", "tool_result", "tool_call"]);
    const [decided] = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.approvals;
    assert.deepEqual([decided.status, decided.reason], ["approved", "At the top"]);
    assert.equal((await decide(question.id, { decision: "approve" })).status, 409);
  });

  test("a question is answered or skipped through its approval, and the task goes on either way", async () => {
    for (const [body, status, steers] of [
      [{ decision: "approve" }, "approved", []],
      [{ decision: "reject", reason: " Use your judgment " }, "rejected", ["Use your judgment"]],
    ]) {
      const task = await create({ prompt: "Ask me", mode: "ask" });
      for (let i = 0; i < 4; i++) await advance(task.id);
      const [question] = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.approvals;
      const decided = await decide(question.id, body);
      assert.deepEqual([decided.body.status, decided.body.reason], [status, steers[0] ?? null]);
      assert.equal((await s.call("GET", `/api/v1/tasks/${task.id}`)).body.task.state, "in_progress");
      assert.equal((await post(task.id, "answer", { answer: "late" })).status, 409, "no longer asking");
      assert.equal((await advance(task.id)).status, 200);
      const said = (await events(task.id)).filter((e) => e.data.message?.type === "steer").map((e) => e.data.message.text);
      assert.deepEqual(said, steers);
    }
  });

  test("cancel interrupts the run and turns down its pending approval", async () => {
    const task = await create({ prompt: "Cancel me" });
    for (let i = 0; i < SCRIPT.length; i++) await advance(task.id);
    const cancelled = await post(task.id, "cancel");
    assert.equal(cancelled.body.state, "cancelled");
    const detail = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body;
    assert.equal(detail.approvals[0].status, "rejected");
    assert.equal(detail.approvals[0].reason, "Cancelled by you");
    for (const action of ["cancel", "resume", "stop"]) assert.equal((await post(task.id, action)).status, 409, action);
    assert.equal((await post("nope", "cancel")).status, 404);
  });

  test("a step holds a worker slot; no work starts without a free one or while everything is stopped", async () => {
    const task = await create({ prompt: "Take a slot" });
    const slotOf = async () => (await s.call("GET", "/api/v1/workers")).body.workers.find((w) => w.taskId === task.id);

    await s.call("POST", "/api/v1/killswitch");
    assert.equal((await advance(task.id)).status, 409);
    await s.call("DELETE", "/api/v1/killswitch");
    await s.call("POST", "/api/v1/workers/pause");
    assert.equal((await advance(task.id)).status, 409, "every slot is paused");
    await s.call("POST", "/api/v1/workers/resume");

    await advance(task.id); // triage starts
    assert.ok(await slotOf());
    await advance(task.id); // triage ends
    assert.equal(await slotOf(), undefined);
    await advance(task.id); // the agent starts
    const slot = await slotOf();
    await s.call("POST", `/api/v1/workers/${slot.slot}/pause`);
    assert.equal((await advance(task.id)).status, 200, "a paused slot finishes what it runs");
    await post(task.id, "cancel");
    assert.equal(await slotOf(), undefined);
    await s.call("POST", `/api/v1/workers/${slot.slot}/resume`);
  });

  test("refuses bodies the console would never send", async () => {
    const attachment = { name: "a.txt", mediaType: "text/plain", data: "aGk=" };
    const cases = [
      [[], "body"],
      [{ repo: REPO, prompt: "   " }, "A prompt or a playbook is required"],
      [{ prompt: "x" }, "repo"],
      [{ repo: "other/repo", prompt: "x" }, "unknown repo"],
      [{ repo: REPO, prompt: "x", priority: 5 }, "priority"],
      [{ repo: REPO, prompt: "x", mode: "wild" }, "mode"],
      [{ repo: REPO, prompt: "x", attachments: Array(5).fill(attachment) }, "attachments"],
      [{ repo: REPO, prompt: "x", attachments: [{ ...attachment, name: "a/b" }] }, "a file name, no path"],
      [{ repo: REPO, prompt: "x", attachments: [{ ...attachment, extra: 1 }] }, "extra"],
    ];
    for (const [body, message] of cases) {
      const r = await s.call("POST", "/api/v1/tasks", { body });
      assert.equal(r.status, 400, JSON.stringify(body));
      assert.equal(r.body.error, "bad_request");
      assert.ok(r.body.message.includes(message), `${r.body.message} names ${message}`);
    }
    const fromPlaybook = await create({ playbook: "fix-tests", inputs: { area: "ui" } });
    assert.equal(fromPlaybook.prompt, "");
    assert.equal(fromPlaybook.priority, 2);
    assert.deepEqual(fromPlaybook.playbook, { name: "fix-tests", inputs: { area: "ui" }, area: null, preset: null });
  });
});

test("with ticks on, a created task runs to its approval by itself", async () => {
  const s = await start(newHome(), { PELKROW_STANDIN_STEP_MS: "10" });
  try {
    const task = (await s.call("POST", "/api/v1/tasks", { body: { repo: REPO, prompt: "Go" } })).body;
    const deadline = Date.now() + 10000;
    let state;
    while ((state = (await s.call("GET", `/api/v1/tasks/${task.id}`)).body.task.state) !== "awaiting_approval") {
      assert.ok(Date.now() < deadline, `still ${state}`);
      await new Promise((r) => setTimeout(r, 20));
    }
    assert.equal((await s.call("GET", "/api/v1/approvals?status=pending")).body.approvals[0].taskId, task.id);
  } finally {
    await s.stop();
  }
});
