// supervisor.json and token in the home folder: written once listening, removed
// on the way out (only while they are still this process's own).
import fs from "node:fs";
import path from "node:path";

export function discoveryPaths(home) {
  return { json: path.join(home, "supervisor.json"), token: path.join(home, "token") };
}

// The pid of another live Supervisor announced in this home, or null.
export function otherLiveSupervisor(home) {
  try {
    const { pid } = JSON.parse(fs.readFileSync(discoveryPaths(home).json, "utf8"));
    if (!Number.isSafeInteger(pid) || pid <= 0 || pid === process.pid) return null;
    process.kill(pid, 0);
    return pid;
  } catch (err) {
    return err && err.code === "EPERM" ? "another user's process" : null;
  }
}

export function writeDiscovery(home, { url, token, version }) {
  const files = discoveryPaths(home);
  // Written to a side file and renamed, so a reader never sees half a file;
  // the token first, so a readable supervisor.json always has its token.
  writeAtomic(files.token, token, 0o600);
  writeAtomic(files.json, `${JSON.stringify({ url, pid: process.pid, version })}\n`, 0o644);
}

export function removeDiscovery(home) {
  const files = discoveryPaths(home);
  try {
    const { pid } = JSON.parse(fs.readFileSync(files.json, "utf8"));
    if (pid !== process.pid) return; // another Supervisor has taken over
  } catch {
    return;
  }
  for (const file of [files.json, files.token]) {
    try {
      fs.unlinkSync(file);
    } catch {
      // already gone
    }
  }
}

function writeAtomic(file, content, mode) {
  const side = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(side, content, { mode });
  fs.chmodSync(side, mode);
  fs.renameSync(side, file);
}
