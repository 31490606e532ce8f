// A task started from one finding of a review: it fixes that finding into the reviewed branch.
import { HttpError } from "./json.js";

const COMMIT = "0".repeat(40);

/** The findings of the task's latest review. */
function findingsOf(state, run) {
  const reviews = run.artifacts.filter((artifact) => artifact.kind === "review");
  const latest = reviews.at(-1);
  if (!latest) return [];
  try {
    const verdict = JSON.parse(state.artifactContent(latest.id));
    return Array.isArray(verdict.comments) ? verdict.comments : [];
  } catch {
    return [];
  }
}

export function fixFinding(state, taskId, index) {
  const run = state.run(taskId);
  const finding = findingsOf(state, run)[index];
  if (!finding) throw new HttpError(404, "not_found", `Task ${taskId} has no finding ${index}`);
  const where = finding.file ? ` in ${finding.file}${finding.line ? `:${finding.line}` : ""}` : "";
  const source = run.task;
  const task = state.createTask({
    prompt: `Fix the review finding${where}: ${finding.comment}`,
    repo: source.repo,
    priority: source.priority,
    checks: source.checks,
    mode: "auto_edit",
    labels: [],
    inputs: {},
  });
  const created = state.run(task.id).task;
  created.base = { ref: source.branch, sha: COMMIT, fetchRef: `refs/heads/${source.branch}` };
  state.events.publish("task.updated", { task: { ...created } });
  return { ...created };
}
