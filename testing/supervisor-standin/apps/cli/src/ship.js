// Builds and deploys that move on by themselves: every few seconds (PELKROW_STANDIN_SHIP_MS
// a step) a deploy of standin/demo to staging is queued, runs, is health-checked and
// succeeds, and the next one starts; one build runs and then succeeds. Everything is worked
// out from the clock when asked, so nothing runs in the background.
import { createHash } from "node:crypto";
import { DEMO_REPO } from "./catalog.js";

const STEPS = ["queued", "running", "checking", "succeeded"];
const sha = (seed, length = 40) => createHash("sha256").update(String(seed)).digest("hex").slice(0, length);

export class Ship {
  constructor(env = process.env) {
    this.stepMs = Math.max(100, Number(env.PELKROW_STANDIN_SHIP_MS ?? "4000"));
    this.t0 = Date.now();
  }

  iso(ms) {
    return new Date(ms).toISOString();
  }

  // Cycles of the staging deploy started so far, oldest first.
  cycles(now) {
    return Math.floor((now - this.t0) / (this.stepMs * STEPS.length)) + 1;
  }

  deployment(fields) {
    const at = this.iso(this.t0 - 3600000);
    return {
      id: "dep-x",
      taskId: "task-ship",
      repo: DEMO_REPO,
      environment: "staging",
      kind: "deploy",
      method: "command",
      ref: "main",
      commit: sha("c0"),
      previousCommit: null,
      rollbackOf: null,
      highRisk: false,
      allowedBy: "rule",
      state: "succeeded",
      health: null,
      url: null,
      logArtifactId: null,
      requestedBy: "you",
      reason: null,
      createdAt: at,
      updatedAt: at,
      finishedAt: at,
      ...fields,
    };
  }

  deployments(now = Date.now()) {
    const list = [];
    const cycleMs = this.stepMs * STEPS.length;
    for (let n = 0; n < this.cycles(now); n++) {
      const start = this.t0 + n * cycleMs;
      const step = Math.min(STEPS.length - 1, Math.floor((now - start) / this.stepMs));
      const state = STEPS[step];
      list.unshift(
        this.deployment({
          id: `dep-staging-${n + 1}`,
          // Every merge to main is deployed to staging by the same long-lived task.
          taskId: "task-ship",
          commit: sha(`c${n + 1}`),
          previousCommit: sha(`c${n}`),
          state,
          health: state === "succeeded" ? { passed: true, detail: "200 from /health in 84 ms" } : null,
          reason: state === "checking" ? "Checking /health" : null,
          createdAt: this.iso(start),
          updatedAt: this.iso(start + step * this.stepMs),
          finishedAt: state === "succeeded" ? this.iso(start + step * this.stepMs) : null,
        }),
      );
    }
    list.push(
      this.deployment({ id: "dep-prod-1", taskId: "task-prod-1", environment: "production", method: "github_workflow", highRisk: true, allowedBy: null, state: "awaiting_approval", commit: sha("p1"), previousCommit: sha("p0"), reason: "Waiting for your approval", finishedAt: null }),
      this.deployment({ id: "dep-prod-0", taskId: "task-prod-0", environment: "production", method: "github_workflow", highRisk: true, allowedBy: "approval", state: "failed", commit: sha("p0b"), previousCommit: sha("p0"), health: { passed: false, detail: "502 from /health" } }),
      this.deployment({ id: "dep-roll-0", taskId: "task-roll-0", environment: "production", kind: "rollback", method: "github_workflow", highRisk: true, allowedBy: "approval", commit: sha("p0"), previousCommit: sha("p0b"), rollbackOf: "dep-prod-0", health: { passed: true, detail: "200 from /health" } }),
    );
    return list;
  }

  environments(now = Date.now()) {
    const live = this.deployments(now).find((d) => d.environment === "staging" && d.state === "succeeded");
    return [
      { repo: DEMO_REPO, name: "staging", method: "command", highRisk: false, approval: "auto", health: true, rollback: true, current: live ? live.commit : sha("c0") },
      { repo: DEMO_REPO, name: "production", method: "github_workflow", highRisk: true, approval: "ask", health: true, rollback: true, current: sha("p0") },
    ];
  }

  builds(now = Date.now()) {
    const done = now - this.t0 >= 2 * this.stepMs;
    const at = this.iso(this.t0);
    const file = (name, size) => ({ name, size, sha256: sha(name, 64), artifactId: `art-${sha(name, 8)}` });
    const base = {
      taskId: "task-build-1",
      repo: DEMO_REPO,
      executor: "farm",
      requestedBy: "you",
      reason: null,
      createdAt: at,
      updatedAt: at,
      finishedAt: null,
    };
    return [
      {
        ...base,
        id: "build-1",
        ref: "v0.2.0",
        commit: sha("b1"),
        fromTask: null,
        state: done ? "succeeded" : "running",
        trust: { setting: "approved", basis: "branch", detail: "v0.2.0 is on main, which you trust" },
        targets: [
          { target: "linux-x64", job: "job-1", state: done ? "succeeded" : "running", host: "farm-linux", files: done ? [file("demo-0.2.0.AppImage", 48_234_496), file("demo_0.2.0_amd64.deb", 1025)] : [], logArtifactId: null, error: null },
          { target: "windows-x64", job: "job-2", state: done ? "failed" : "queued", host: done ? "farm-win" : null, files: [], logArtifactId: null, error: done ? "signtool: the certificate has expired" : null },
        ],
        finishedAt: done ? this.iso(this.t0 + 2 * this.stepMs) : null,
      },
      { ...base, id: "build-2", taskId: "task-build-2", ref: null, commit: sha("b2"), fromTask: "task-feature-7", state: "awaiting_approval", trust: { setting: "approved", basis: null, detail: "nobody approved this commit" }, targets: [] },
      { ...base, id: "build-3", taskId: "task-build-3", ref: null, commit: sha("b3"), fromTask: null, state: "cancelled", trust: { setting: "any", basis: "setting", detail: "the repo builds any commit" }, targets: [] },
    ];
  }
}
