// The fixed parts of the stand-in's world that the console loads at boot:
// repos, model endpoints, usage windows, self-tests, the routing preset and
// the named workers. Full records, every member present, so a client that
// validates strictly sees exactly what the contract names.

export const DEMO_REPO = "standin/demo";
// A repo without files, for the code browser's empty state.
export const EMPTY_REPO = "standin/empty";
export const AGENT_MODEL = "local:standin-coder";
export const TRIAGE_MODEL = "local:standin-mini";

function rate(rate, trials) {
  return { rate, trials };
}

export class Catalog {
  constructor(at) {
    this.repos = [{ name: DEMO_REPO }, { name: EMPTY_REPO }];
    this.preset = "balanced";
    this.endpoints = [
      {
        name: "local",
        baseUrl: "http://127.0.0.1:11434/v1",
        style: "openai-chat",
        tags: ["local"],
        health: { ok: true, latencyMs: 12, models: ["standin-coder", "standin-mini"], checkedAt: at },
      },
    ];
    this.windows = [
      {
        endpoint: "claude",
        state: "open",
        resetAt: null,
        probeAt: null,
        probeFailures: 0,
        limitedSince: null,
        reason: null,
        usageWindow: "five_hour",
        utilization: 0.25,
        usageResetAt: null,
        pelkrowShare: 0.1,
        updatedAt: at,
      },
    ];
    this.parkedTasks = 0;
    this.qualifications = [
      {
        id: "qual-standin-coder",
        ref: AGENT_MODEL,
        state: "succeeded",
        report: {
          model: "standin-coder",
          nativeToolCalls: rate(1, 4),
          recoveredToolCalls: rate(0, 0),
          json: rate(1, 4),
          editFormats: { searchReplace: rate(1, 2), unifiedDiff: rate(0.5, 2), wholeFile: rate(1, 2) },
          tokensPerSecond: 42.5,
          contextTokens: 32768,
          durationMs: 1500,
          notes: [],
        },
        error: null,
        startedAt: at,
        endedAt: at,
      },
    ];
    this.roster = {
      workers: [
        {
          id: "worker-ada",
          name: "Ada",
          type: "coder",
          avatar: { glyph: "A", color: "blue" },
          models: {},
          projects: [DEMO_REPO],
          instructions: "",
          paused: false,
          createdAt: at,
          updatedAt: at,
          running: [],
          problem: null,
        },
      ],
      types: [
        {
          id: "coder",
          name: "Coder",
          description: "Writes and changes code.",
          takes: ["code"],
          role: "coder",
          models: { coder: { primary: AGENT_MODEL, fallback: [] } },
          tools: null,
          instructions: "",
          initial: "C",
          color: null,
          source: "builtin",
          file: null,
          repo: null,
        },
      ],
      problems: [],
    };
  }

  listQualifications(ref) {
    return ref === undefined ? [...this.qualifications] : this.qualifications.filter((q) => q.ref === ref);
  }
}
