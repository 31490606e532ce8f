// The Supervisor's settings as settings.json holds them: the running record, the saved one and
// whether a restart is needed. Keys that the Supervisor reads only at start wait for a restart;
// the rest apply at once.
import { nowIso } from "../json.js";
import { claudeOf } from "./claude.js";
import { choosePreset } from "./preset.js";
import {
  ACCOUNT_NAME, EFFORTS, MODEL_ID, VAULT_NAME, bad, boolean, isObject, oneOf, requireObject, stateSlot, strict, textMatching,
  wholeIn,
} from "./checks.js";

const PRESETS = ["frugal", "balanced", "advisor", "max_quality", "offline", "claude_only"];

// Checks per group and member, the same verdicts as the console's Settings record.
const budget = (value, path) => {
  if (value === null) return null;
  if (typeof value !== "number" || !Number.isFinite(value) || value < 0) throw bad(path, "must be an amount of 0 or more, or null");
  return value;
};
const vaultRef = (value, path) => {
  strict(requireObject(value, path), ["vault"], path);
  textMatching(value.vault, `${path}.vault`, VAULT_NAME, "a vault secret name");
  return value;
};
export function accountConfig(value, path) {
  strict(requireObject(value, path), ["name", "mode", "model", "enabled", "headroom_percent", "api_key"], path);
  textMatching(value.name, `${path}.name`, ACCOUNT_NAME, 'lowercase letters, digits, "_" and "-", up to 24');
  if (value.name === "default") throw bad(`${path}.name`, '"default" is [claude] itself');
  oneOf(value.mode, `${path}.mode`, ["subscription", "api_key"]);
  if (value.model !== undefined) textMatching(value.model, `${path}.model`, MODEL_ID, "a model id");
  if (value.enabled !== undefined) boolean(value.enabled, `${path}.enabled`);
  if (value.headroom_percent !== undefined) wholeIn(value.headroom_percent, `${path}.headroom_percent`, 1, 100);
  if (value.api_key !== undefined) vaultRef(value.api_key, `${path}.api_key`);
  return value;
}

const GROUPS = {
  workers: { parallel: (v, p) => wholeIn(v, p, 1, 32) },
  budgets: { api_usd_per_task: budget, api_usd_per_day: budget },
  routing: {
    max_fix_loops: (v, p) => wholeIn(v, p, 0, 10),
    ci_fix_loops: (v, p) => wholeIn(v, p, 0, 10),
    plan_approval: (v, p) => oneOf(v, p, ["high", "medium", "never"]),
    endpoint_pool: (v, p) => oneOf(v, p, ["failover", "spread"]),
  },
  approvals: {
    deliver_branch: (v, p) => oneOf(v, p, ["ask", "auto"]),
    merge_pr: (v, p) => oneOf(v, p, ["ask", "auto", "off"]),
    allow_autonomous: boolean,
  },
  claude: {
    headroom_percent: (v, p) => wholeIn(v, p, 1, 100),
    check_on_resume: (v, p) => oneOf(v, p, ["unshipped", "off"]),
    effort: (v, p) => (v === null ? null : oneOf(v, p, EFFORTS)),
    mode: (v, p) => oneOf(v, p, ["off", "subscription", "api_key"]),
    model: (v, p) => textMatching(typeof v === "string" ? v.trim() : v, p, MODEL_ID, "a model id"),
    api_key: vaultRef,
    accounts: (v, p) => {
      if (!Array.isArray(v) || v.length > 32) throw bad(p, "at most 32 accounts");
      v.forEach((entry, i) => accountConfig(entry, `${p}.${i}`));
      return v;
    },
    pool: (v, p) => oneOf(v, p, ["failover", "spread"]),
  },
  compat: { user_claude: boolean },
};

/** A partial Settings patch, checked member by member; unknown members are refused. */
export function settingsPatch(raw) {
  const body = requireObject(raw);
  strict(body, ["preset", ...Object.keys(GROUPS)]);
  if (body.preset !== undefined) oneOf(body.preset, "preset", PRESETS);
  for (const [group, members] of Object.entries(GROUPS)) {
    if (body[group] === undefined) continue;
    strict(requireObject(body[group], group), Object.keys(members), group);
    for (const [member, check] of Object.entries(members)) {
      if (body[group][member] !== undefined) check(body[group][member], `${group}.${member}`);
    }
  }
  return body;
}

/** Kept by the Claude world, which resolves them into the running accounts. */
const CLAUDE_POOL_KEYS = ["claude.accounts", "claude.pool"];

/** Read by the Supervisor only when it starts. */
export const RESTART_KEYS = ["workers.parallel", "routing.endpoint_pool", "claude.headroom_percent", "claude.check_on_resume", "compat.user_claude"];

function flat(settings) {
  const out = {};
  for (const [key, value] of Object.entries(settings)) {
    if (isObject(value)) for (const [member, inner] of Object.entries(value)) out[`${key}.${member}`] = inner;
    else out[key] = value;
  }
  return out;
}

function setKey(target, key, value) {
  const dot = key.indexOf(".");
  if (dot < 0) target[key] = value;
  else (target[key.slice(0, dot)] ??= {})[key.slice(dot + 1)] = value;
}

export class SettingsStore {
  constructor(state) {
    this.state = state;
    this.current = {
      preset: state.catalog.preset ?? "balanced",
      // What the slots were started with: Settings and the worker list tell the same count.
      workers: { parallel: Math.max(1, state.workers.length) },
      budgets: { api_usd_per_task: 5, api_usd_per_day: null },
      routing: { max_fix_loops: 3, ci_fix_loops: 2, plan_approval: "high", endpoint_pool: "failover" },
      approvals: { deliver_branch: "ask", merge_pr: "ask", allow_autonomous: false },
      claude: { headroom_percent: 60, check_on_resume: "unshipped", effort: null },
      compat: { user_claude: false },
    };
    this.saved = {};
    this.savedAt = null;
  }

  view() {
    // The preset may have been chosen through its own route since.
    if (this.state.catalog.preset !== undefined) this.current.preset = this.state.catalog.preset;
    const current = structuredClone(this.current);
    const saved = structuredClone(this.saved);
    // The account entries as settings.json holds them (optional fields left out), not as they run.
    const claude = claudeOf(this.state);
    Object.assign((current.claude ??= {}), { accounts: structuredClone(claude.runningAccounts), pool: claude.pool.current });
    Object.assign((saved.claude ??= {}), { accounts: structuredClone(claude.savedAccounts), pool: claude.pool.next });
    const running = flat(current);
    const restartRequired = Object.entries(flat(saved)).some(
      ([key, value]) => RESTART_KEYS.includes(key) && value !== (running[key] ?? null),
    );
    return { current, saved, restartRequired };
  }

  save(raw) {
    const patch = settingsPatch(raw);
    const claude = claudeOf(this.state);
    if (patch.claude?.accounts !== undefined) claude.savedAccounts = structuredClone(patch.claude.accounts);
    if (patch.claude?.pool !== undefined) claude.pool.next = patch.claude.pool;
    for (const [key, value] of Object.entries(flat(patch))) {
      if (CLAUDE_POOL_KEYS.includes(key)) continue;
      setKey(this.saved, key, value);
      if (!RESTART_KEYS.includes(key)) setKey(this.current, key, value);
      if (key === "preset") choosePreset(this.state, value);
    }
    this.savedAt = nowIso();
    return this.view();
  }

  /** What a restart does: the saved record becomes the running one. */
  restart() {
    for (const [key, value] of Object.entries(flat(this.saved))) setKey(this.current, key, value);
  }
}

export const settingsOf = stateSlot((state) => new SettingsStore(state));
