// What a simulated task hands back: its plan, the multi-file diff of its work, the checks'
// report and log, the reviewer's verdict, the walkthrough and a screenshot. Full records, so
// a client that validates strictly sees exactly what the contract names.

export const REVIEW_MODEL = "claude:standin-reviewer";

export function planFor(task) {
  return {
    goal: `Do what was asked: ${firstLine(task)}`,
    approach: "Read README.md, add the requested line under the heading, then run the checks.",
    files: ["README.md", "src/greeting.ts"],
    acceptance: ["npm test", "grep -q . README.md"],
    outOfScope: ["The build scripts"],
    risks: ["The README heading might move"],
  };
}

// A git diff holding every header form: the requested line in README.md, a rename, a copy,
// a mode change, a binary file, a quoted non-ASCII path and a file with CRLF line ends.
export function diffFor(task) {
  return [
    "diff --git a/README.md b/README.md",
    "index 1a2b3c4..5d6e7f8 100644",
    "--- a/README.md",
    "+++ b/README.md",
    "@@ -1,2 +1,3 @@",
    " # Demo",
    `+${firstLine(task)}`,
    " ",
    "diff --git a/src/greeting.ts b/src/greeting.ts",
    "index 2b3c4d5..6e7f8a9 100644",
    "--- a/src/greeting.ts",
    "+++ b/src/greeting.ts",
    "@@ -1,5 +1,6 @@",
    " /**",
    "  * Greets the user.",
    "  */",
    "-export const greeting = 'Hello';",
    "+export const greeting = 'Hello, world';",
    "+export const farewell = `Bye`;",
    " export default greeting;",
    "diff --git a/docs/old-name.md b/docs/new-name.md",
    "similarity index 100%",
    "rename from docs/old-name.md",
    "rename to docs/new-name.md",
    "diff --git a/src/base.css b/src/theme.css",
    "similarity index 91%",
    "copy from src/base.css",
    "copy to src/theme.css",
    "--- a/src/base.css",
    "+++ b/src/theme.css",
    "@@ -1,3 +1,3 @@",
    " body {",
    "-  color: #222;",
    "+  color: var(--text);",
    " }",
    "diff --git a/scripts/run.sh b/scripts/run.sh",
    "old mode 100644",
    "new mode 100755",
    "diff --git a/assets/logo.png b/assets/logo.png",
    "index 3c4d5e6..7f8a9b0 100644",
    "GIT binary patch",
    "literal 4",
    "LcmZQzWMT#Y01f~L",
    "",
    "diff --git \"a/docs/caf\\303\\251.md\" \"b/docs/caf\\303\\251.md\"",
    "index 4d5e6f7..8a9b0c1 100644",
    "--- \"a/docs/caf\\303\\251.md\"",
    "+++ \"b/docs/caf\\303\\251.md\"",
    "@@ -1 +1 @@",
    "-Menu du jour",
    "+Menu du jour : soupe",
    "diff --git a/config/win.ini b/config/win.ini",
    "index 5e6f7a8..9b0c1d2 100644",
    "--- a/config/win.ini\r",
    "+++ b/config/win.ini\r",
    "@@ -1,2 +1,2 @@\r",
    " [core]\r",
    "-eol=lf\r",
    "+eol=crlf\r",
    "",
  ].join("\n");
}

export function gatesReport() {
  return {
    passed: true,
    results: [
      { name: "test", command: "npm test", exitCode: 0, passed: true, timedOut: false, durationMs: 2140, output: "12 passed\n", summary: "12 passed" },
      { name: "readme", command: "grep -q . README.md", exitCode: 0, passed: true, timedOut: false, durationMs: 8, output: "" },
    ],
  };
}

export function checksLog() {
  return "$ npm test\n12 passed\n$ grep -q . README.md\n";
}

export function reviewVerdict() {
  return {
    verdict: "request_changes",
    summary: "The change works; two small things to tidy.",
    comments: [
      { file: "src/greeting.ts", line: 2, comment: "Use plain quotes for the farewell, like the greeting." },
      { file: "README.md", comment: "Say where the greeting is used." },
      { comment: "Add a test for the farewell." },
    ],
  };
}

export function walkthroughFor(task) {
  return `## What changed\n\n- README.md: added "${firstLine(task)}".\n- src/greeting.ts: a longer greeting and a farewell.\n\n## How it was checked\n\n\`npm test\` passes.\n`;
}

// A vector picture: offered as a download by name, never opened in the console.
export function screenshot() {
  return '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4" fill="#2e8f5e"/></svg>';
}

function firstLine(task) {
  return (task.prompt || task.title).split("\n")[0].slice(0, 120);
}
