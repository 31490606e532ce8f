// A hostile world on top of the demo world (PELKROW_STANDIN_HOSTILE=1 with PELKROW_STANDIN_DEMO=1):
// every text meant for display arrives longer than the console shows at once, carrying direction
// controls and markup that would run script if a screen put it into the page as HTML. Ids, states
// and paths the console sends back stay as they are, so every screen still works.
import { diffFor, gatesReport, planFor, reviewVerdict } from "./work-products.js";

/** What a payload sets when it runs: a page that shows this world must never have it. */
export const RAN_FLAG = "__pelkrowHostileRan";
const MARKUP = `<img src=x onerror="window.${RAN_FLAG}=1"><script>window.${RAN_FLAG}=1</script>`;
// Every direction control the console must show rather than obey: overrides, embeddings,
// isolates and the marks.
export const CONTROLS = "\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u200E\u200F\u061C";
/** Beyond the console's first bound (4,000 characters): long texts show their head and "Show all". */
export const LONG_CHARS = 6000;

// Texts of any length: prose, summaries, titles, reasons, errors, model output.
const LONG_KEYS = new Set([
  "title", "summary", "description", "stateReason", "reason", "message", "comment", "prompt", "body",
  "preview", "detail", "note", "subject", "problem", "pauseReason", "why", "brief", "output", "text", "error",
  "goal", "approach",
]);
// Names kept short (some records cap them), still with their controls and markup.
const NAME_KEYS = new Set(["displayName"]);

function filler(length) {
  const words = " the quick brown fox jumps over the lazy dog";
  return words.repeat(Math.ceil(length / words.length)).slice(0, length);
}

/** A name: its own text, then a reversed file ending, isolates and marks, and markup. */
export function hostileName(text) {
  if (text.includes(RAN_FLAG)) return text;
  return `${text} \u202Efdp.exe\u202C \u2066a\u2069\u2067b\u2069\u2068c\u2069\u200E\u200F\u061C\u202A\u202B\u202D ${MARKUP}`;
}

/** A long text: the name form, then more than the console shows at once. */
export function hostileText(text) {
  if (text.includes(RAN_FLAG)) return text;
  const named = hostileName(text);
  return named + filler(Math.max(0, LONG_CHARS - named.length));
}

/**
 * The replacer of every JSON answer and event: display texts become hostile. A `name` beside a
 * different `id` is a display name (a guest's, a worker's, an artifact's); elsewhere it is a key
 * (an automation's, a repo's) and stays. `error` beside `message` is an error code.
 */
export function hostileReplacer(key, value) {
  if (typeof value !== "string" || value === "") return value;
  if (key === "error" && typeof this?.message === "string") return value;
  if (LONG_KEYS.has(key)) return hostileText(value);
  if (NAME_KEYS.has(key)) return hostileName(value);
  if (key === "name" && typeof this?.id === "string" && this.id !== value) return hostileName(value);
  if (key === "name" && typeof this?.contactId === "string") return hostileName(value); // a ticket's requester
  if (key === "args" && this?.type === "tool_call") return hostileArgs(value);
  return value;
}

// A tool call's arguments are JSON text: its texts become names (a target path reads backwards).
function hostileArgs(args) {
  try {
    return JSON.stringify(JSON.parse(args), (_, value) => (typeof value === "string" ? hostileName(value) : value));
  } catch {
    return args;
  }
}

// Work products whose texts come from a model or a repository: findings with hostile paths and
// comments, checks with hostile names, a plan, and a file whose name reads as another type.
function hostileContent(value) {
  return JSON.stringify(
    value,
    function (key, text) {
      if (typeof text !== "string") return text;
      if (key === "file" || key === "name" || key === "command") return hostileName(text);
      return hostileReplacer.call(this, key, text);
    },
    2,
  );
}

/** Adds the hostile work products to the demo's task that waits for its branch to be delivered. */
export function seedHostileWorld(state) {
  const run = state.runs.get(state.approvals.find((a) => a.action === "deliver_branch")?.taskId);
  if (!run) return;
  run.addArtifact("plan", "plan.json", "application/json", hostileContent(planFor(run.task)));
  run.addArtifact("diff", "changes.diff", "text/x-diff", diffFor(run.task));
  run.addArtifact("gates", "gates.json", "application/json", hostileContent(gatesReport()));
  run.addArtifact("review", "review.json", "application/json", hostileContent(reviewVerdict()));
  run.addArtifact("binary", "invoice\u202Efdp.exe", "application/octet-stream", "not a pdf");
}
