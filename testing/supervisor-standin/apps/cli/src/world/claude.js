// Claude access of the stand-in: the default account's mode, model and effort (running and
// next), its browser login that completes once the code from the sign-in page arrives, its API
// key in the vault, and the pool of further accounts. A save with `restart` restarts the
// simulated Supervisor after a short while, so the next choice becomes the running one.
import { randomUUID } from "node:crypto";
import { HttpError, nowIso } from "../json.js";
import {
  ACCOUNT_NAME, EFFORTS, MODEL_ID, apiKey, bad, boolean, oneOf, requireObject, signInCode, stateSlot, strict, textMatching,
} from "./checks.js";
import { vaultOf } from "./secrets.js";
import { accountConfig, settingsOf } from "./settings.js";

const DEFAULT_KEY = "anthropic-api-key";
const accountKeyName = (name) => `claude-account-${name}`;
const sameJson = (a, b) => JSON.stringify(a) === JSON.stringify(b);

function envMs(name, fallback) {
  const raw = process.env[name];
  return raw !== undefined && /^\d+$/.test(raw) ? Number(raw) : fallback;
}

function loggedOut(mode) {
  return { mode, loggedIn: false, authMethod: null, subscriptionType: null, email: null, lastLoginAt: null };
}

export class ClaudeWorld {
  constructor(state) {
    this.state = state;
    this.restartMs = envMs("PELKROW_STANDIN_RESTART_MS", 1500);
    this.loginMs = envMs("PELKROW_STANDIN_LOGIN_MS", 10 * 60_000);
    this.current = { mode: "subscription", model: "claude-sonnet-5", effort: null };
    this.next = { ...this.current };
    this.login = { loggedIn: false, email: null, subscriptionType: null, lastLoginAt: null };
    this.logins = new Map(); // login id -> { account, expiresAt }
    this.accountLogins = new Map(); // account name -> login state
    this.pool = { current: "failover", next: "failover" };
    // A further account with its own model, headroom and key, as settings.json would hold it.
    this.savedAccounts = [
      { name: "work", mode: "api_key", model: "claude-opus-5", enabled: true, headroom_percent: 40, api_key: { vault: accountKeyName("work") } },
    ];
    this.runningAccounts = structuredClone(this.savedAccounts);
    vaultOf(state).set(accountKeyName("work"), "standin-work-key");
    this.restartTimer = null;
  }

  vault() {
    return vaultOf(this.state);
  }

  restartPending() {
    return !sameJson(this.current, this.next) || !sameJson(this.savedAccounts, this.runningAccounts) || this.pool.current !== this.pool.next;
  }

  settings() {
    return {
      current: { ...this.current },
      next: { ...this.next },
      restartRequired: this.restartPending(),
      canRestart: true,
      apiKey: { source: "vault", name: DEFAULT_KEY, stored: this.vault().has(DEFAULT_KEY), editable: true },
      loginInProgress: [...this.logins.values()].some((login) => login.account === "default"),
      preset: this.state.catalog.preset ?? "balanced",
    };
  }

  // A restart: what was saved becomes what runs.
  scheduleRestart() {
    if (this.restartTimer !== null || !this.restartPending()) return;
    this.restartTimer = setTimeout(() => {
      this.restartTimer = null;
      this.current = { ...this.next };
      this.runningAccounts = structuredClone(this.savedAccounts);
      this.pool.current = this.pool.next;
      settingsOf(this.state).restart();
    }, this.restartMs);
    this.restartTimer.unref?.();
  }

  save(raw) {
    const body = strict(requireObject(raw), ["mode", "model", "effort", "restart"]);
    const next = { ...this.next };
    if (body.mode !== undefined) next.mode = oneOf(body.mode, "mode", ["off", "subscription", "api_key"]);
    if (body.model !== undefined) next.model = textMatching(typeof body.model === "string" ? body.model.trim() : body.model, "model", MODEL_ID, 'a model id like "claude-sonnet-5-5"');
    if (body.effort !== undefined) next.effort = body.effort === null ? null : oneOf(body.effort, "effort", EFFORTS);
    if (body.restart !== undefined) boolean(body.restart, "restart");
    if (next.mode === "api_key" && !this.vault().has(DEFAULT_KEY)) throw new HttpError(409, "conflict", "Store an API key before switching to API-key mode");
    this.next = next;
    if (body.restart === true) this.scheduleRestart();
    return this.settings();
  }

  status(account = "default") {
    if (account === "default") {
      if (this.current.mode !== "subscription") return loggedOut(this.current.mode);
      return { mode: "subscription", authMethod: this.login.loggedIn ? "claude.ai" : null, ...this.login };
    }
    const found = this.account(account);
    const login = this.accountLogins.get(account) ?? { loggedIn: false, email: null, subscriptionType: null, lastLoginAt: null };
    if (found.mode !== "subscription") return loggedOut("api_key");
    return { mode: "subscription", authMethod: login.loggedIn ? "claude.ai" : null, ...login };
  }

  startLogin(account = "default") {
    if (account === "default" && this.current.mode !== "subscription") {
      throw new HttpError(409, "conflict", "Claude does not run in subscription mode");
    }
    if (account !== "default" && this.account(account).mode !== "subscription") {
      throw new HttpError(409, "conflict", `The account ${account} signs in with an API key`);
    }
    const id = randomUUID();
    const expiresAt = new Date(Date.now() + this.loginMs).toISOString();
    this.logins.set(id, { account, expiresAt });
    return { id, url: `https://claude.ai/oauth/authorize?code=true&state=${id}`, expiresAt };
  }

  submitCode(id, raw, account = "default") {
    const code = signInCode(raw);
    const login = this.logins.get(id);
    if (login === undefined || login.account !== account) throw new HttpError(404, "not_found", "No such login; start a new one");
    this.logins.delete(id);
    if (Date.parse(login.expiresAt) <= Date.now()) throw new HttpError(409, "conflict", "This login has expired; start a new one");
    if (code.length < 6) throw new HttpError(400, "bad_request", "The sign-in page did not give that code");
    const email = account === "default" ? "you@example.com" : `${account}@example.com`;
    const signedIn = { loggedIn: true, email, subscriptionType: "max", lastLoginAt: nowIso() };
    if (account === "default") this.login = signedIn;
    else this.accountLogins.set(account, signedIn);
    return this.status(account);
  }

  endLogin(id) {
    if (!this.logins.delete(id)) throw new HttpError(404, "not_found", "No such login");
    return { ok: true };
  }

  logout(account = "default") {
    const out = { loggedIn: false, email: null, subscriptionType: null, lastLoginAt: null };
    if (account === "default") this.login = out;
    else {
      this.account(account);
      this.accountLogins.set(account, out);
    }
    return this.status(account);
  }

  setKey(raw) {
    this.vault().set(DEFAULT_KEY, apiKey(raw));
    return this.settings();
  }

  deleteKey() {
    if (this.current.mode === "api_key" || this.next.mode === "api_key") {
      throw new HttpError(409, "conflict", "Switch Claude to another mode before removing its key");
    }
    if (this.vault().has(DEFAULT_KEY)) this.vault().delete(DEFAULT_KEY);
    return this.settings();
  }

  // --- the account pool
  account(name) {
    if (!ACCOUNT_NAME.test(name)) throw bad("name", 'lowercase letters, digits, "_" and "-", up to 24');
    const found = this.savedAccounts.find((a) => a.name === name) ?? this.runningAccounts.find((a) => a.name === name);
    if (found === undefined) throw new HttpError(404, "not_found", `No Claude account named ${name}`);
    return found;
  }

  accountRecord(config, status) {
    const headroom = settingsOf(this.state).current.claude.headroom_percent;
    const keyName = config.api_key?.vault ?? accountKeyName(config.name);
    return {
      name: config.name,
      endpoint: `claude@${config.name}`,
      mode: config.mode,
      model: config.model ?? this.current.model,
      enabled: config.enabled ?? true,
      headroomPercent: config.headroom_percent ?? headroom,
      status,
      window: null,
      running: 0,
      pinnedBy: [],
      apiKey: config.mode === "api_key" ? { source: "vault", name: keyName, stored: this.vault().has(keyName), editable: true } : null,
      loginInProgress: [...this.logins.values()].some((login) => login.account === config.name),
    };
  }

  accounts() {
    const headroom = settingsOf(this.state).current.claude.headroom_percent;
    const mode = this.current.mode === "api_key" ? "api_key" : "subscription";
    const first = {
      ...this.accountRecord({ name: "default", mode, model: this.current.model, headroom_percent: headroom }, "active"),
      endpoint: "claude",
      window: this.state.catalog.windows?.find((w) => w.endpoint === "claude") ?? null,
      apiKey: mode === "api_key" ? this.settings().apiKey : null,
    };
    const list = [first];
    for (const config of this.savedAccounts) {
      const running = this.runningAccounts.find((a) => a.name === config.name);
      list.push(this.accountRecord(config, running === undefined ? "pending" : "active"));
    }
    for (const running of this.runningAccounts) {
      if (!this.savedAccounts.some((a) => a.name === running.name)) list.push(this.accountRecord(running, "removed"));
    }
    return {
      pool: { ...this.pool },
      accounts: list,
      restartRequired: this.restartPending(),
      canRestart: true,
      effort: this.current.effort,
    };
  }

  saveAccounts(raw) {
    const body = strict(requireObject(raw), ["pool", "accounts", "restart"]);
    if (body.pool !== undefined) oneOf(body.pool, "pool", ["failover", "spread"]);
    if (body.accounts !== undefined) {
      if (!Array.isArray(body.accounts) || body.accounts.length > 32) throw bad("accounts", "at most 32 accounts");
      body.accounts.forEach((entry, i) => accountConfig(entry, `accounts.${i}`));
      const names = body.accounts.map((a) => a.name);
      if (new Set(names).size !== names.length) throw bad("accounts", "two accounts share a name");
    }
    if (body.restart !== undefined) boolean(body.restart, "restart");
    if (body.pool !== undefined) this.pool.next = body.pool;
    if (body.accounts !== undefined) this.savedAccounts = structuredClone(body.accounts);
    if (body.restart === true) this.scheduleRestart();
    return this.accounts();
  }

  setAccountKey(name, raw) {
    if (!ACCOUNT_NAME.test(name) || name === "default") throw bad("name", "a further account's name");
    const key = apiKey(raw);
    const config = this.savedAccounts.find((a) => a.name === name);
    this.vault().set(config?.api_key?.vault ?? accountKeyName(name), key);
    return this.accounts();
  }

  deleteAccountKey(name) {
    const config = this.account(name);
    const keyName = config.api_key?.vault ?? accountKeyName(name);
    if (this.vault().has(keyName)) this.vault().delete(keyName);
    return this.accounts();
  }
}

export const claudeOf = stateSlot((state) => new ClaudeWorld(state));
