// The vault: secret names and when each was written. Values are kept only to prove they
// arrived; no route ever reads one back.
import { HttpError, nowIso } from "../json.js";
import { VAULT_NAME, requireObject, stateSlot } from "./checks.js";

export class Vault {
  constructor() {
    this.secrets = new Map(); // name -> { value, updatedAt }
  }

  list() {
    return [...this.secrets.entries()].map(([name, { updatedAt }]) => ({ name, updatedAt })).sort((a, b) => a.name.localeCompare(b.name));
  }

  has(name) {
    return this.secrets.has(name);
  }

  set(name, value) {
    if (!VAULT_NAME.test(name)) throw new HttpError(400, "bad_request", 'name: lowercase letters, digits, "_", "." and "-"');
    const updatedAt = nowIso();
    this.secrets.set(name, { value, updatedAt });
    return { name, updatedAt };
  }

  setFromBody(name, raw) {
    const body = requireObject(raw);
    if (typeof body.value !== "string" || body.value.length < 1 || body.value.length > 65536) {
      throw new HttpError(400, "bad_request", "value: must be 1 to 65536 characters");
    }
    return this.set(name, body.value);
  }

  delete(name) {
    if (!this.secrets.delete(name)) throw new HttpError(404, "not_found", `No secret named ${name}`);
  }
}

export const vaultOf = stateSlot(() => new Vault());
