// The machine the setup wizard checks, and the Git hosts it connects. This is Linux, so the
// WSL2 check says it does not apply; the gateway image is missing until "Check again" has
// been asked twice (its fix says how to build it). PELKROW_STANDIN_FIRST_RUN=1 starts like a
// fresh install: no model endpoint of the user's own.
import { HttpError, nowIso } from "./json.js";

const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;
const REMOTE = /^[\w.-]+(?:\/[\w.-]+)+$/;
const REPO_NAME = /^[\w.-]{1,64}$/;
const SECRET = /^[a-z0-9][a-z0-9_.-]{0,63}$/;

function bad(message) {
  return new HttpError(400, "bad_request", message);
}

export class Machine {
  constructor(state, env = process.env) {
    this.state = state;
    this.asked = 0;
    this.hosts = [];
    const catalog = state.catalog;
    // The bundled demo repo that the wizard's demo task works on.
    if (Array.isArray(catalog?.repos) && !catalog.repos.some((r) => r.name === "demo")) catalog.repos.push({ name: "demo" });
    if (env.PELKROW_STANDIN_FIRST_RUN === "1" && Array.isArray(catalog?.endpoints)) {
      catalog.endpoints.splice(0, catalog.endpoints.length, ...catalog.endpoints.filter((e) => e.name === "claude"));
    }
  }

  checks() {
    this.asked += 1;
    const imageReady = this.asked > 2;
    const check = (id, title, status, detail, fix = null, extra = {}) => ({ id, title, status, detail, fix, ...extra });
    return {
      checks: [
        check("node", "Node.js", "ok", "Node.js 22.12 runs the Supervisor."),
        check("container.runtime", "Container runtime", "ok", "Podman 4.3 answers on its socket."),
        check("wsl2", "WSL2", "ok", "Windows only: this does not apply here."),
        check("disk", "Free disk space", "warn", "12 GB free in the home folder; sandboxes like 20 GB.", "Free some space, or move PELKROW_HOME to a larger disk."),
        check("sandbox.image", "Sandbox image", "ok", "pelkrow/sandbox:0.9 is loaded and verified."),
        check(
          "gateway.image",
          "Gateway image",
          imageReady ? "ok" : "fail",
          imageReady ? "pelkrow/gateway:0.9 is loaded and verified." : "pelkrow/gateway:0.9 is not loaded.",
          imageReady ? null : "Build it from a checkout with npm run image:build, or update the images from the Settings screen.",
        ),
      ],
      checkedAt: nowIso(),
    };
  }

  enableWsl2() {
    return { started: false, detail: "WSL2 is a Windows feature; this machine runs Linux, so there is nothing to enable." };
  }

  // A Git host and one repository, appended to config.toml; the token must already be in the vault.
  connect(body, vault) {
    if (typeof body !== "object" || body === null) throw bad("The request body must be a JSON object");
    const { host, tokenSecret, apiUrl, repo } = body;
    if (host !== "github" && host !== "gitlab") throw bad("host: github or gitlab");
    if (typeof tokenSecret !== "string" || !SECRET.test(tokenSecret)) throw bad("tokenSecret: a vault secret name");
    if (!vault.has(tokenSecret)) throw bad(`tokenSecret: the vault has no secret named ${tokenSecret}`);
    if (apiUrl !== undefined) {
      let url;
      try {
        url = new URL(apiUrl);
      } catch {
        throw bad("apiUrl: a URL");
      }
      if (url.protocol !== "https:" && url.protocol !== "http:") throw bad("apiUrl: an http or https URL");
    }
    if (typeof repo !== "object" || repo === null) throw bad("repo: required");
    if (typeof repo.name !== "string" || !REPO_NAME.test(repo.name)) throw bad('repo.name: letters, digits, ".", "_" and "-" only');
    if (typeof repo.path !== "string" || repo.path.length < 1 || repo.path.length > 4096 || CONTROL.test(repo.path)) {
      throw bad("repo.path: a folder path without control characters");
    }
    if (typeof repo.remote !== "string" || !REMOTE.test(repo.remote)) throw bad('repo.remote: must look like "owner/name"');
    this.hosts.push({ host, repo: repo.name });
    const lines = [
      `[${host}]`,
      `token_secret = "${tokenSecret}"`,
      ...(apiUrl !== undefined ? [`api_url = "${apiUrl}"`] : []),
      "",
      "[[repos]]",
      `name = "${repo.name}"`,
      `path = ${JSON.stringify(repo.path)}`,
      `${host} = "${repo.remote}"`,
    ];
    return { appended: `${lines.join("\n")}\n`, restartRequired: true };
  }
}
