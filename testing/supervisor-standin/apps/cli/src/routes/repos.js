// A repo's files: the list and one file's content, from the repos the stand-in carries.
import { RepoFiles } from "../demo-repo.js";
import { fault } from "../faults.js";
import { HttpError } from "../json.js";
import { ok, okText } from "../router.js";

// The Supervisor's confinement: a path names a file inside the repo, nothing else.
function repoPath(query) {
  const path = query.get("path");
  if (path === null || path === "") throw new HttpError(400, "bad_request", "path is required");
  if (path.includes("\\") || path.includes("\0") || path.startsWith("/") || path.split("/").some((s) => s === ".." || s === ".")) {
    throw new HttpError(400, "bad_request", "path must name a file inside the repo");
  }
  return path;
}

/** The stand-in's repos, made on first use. */
export function repoFilesOf(state) {
  state.repoFiles ??= new RepoFiles(state.catalog.repos[0].name);
  return state.repoFiles;
}

export function repoRoutes({ state }) {
  const files = () => repoFilesOf(state);
  const known = (name) => {
    if (!files().has(name)) throw new HttpError(404, "not_found", `No repo ${name}`);
    return name;
  };
  return [
    { method: "GET", path: "/repos/:name/files", handle: ({ params }) => ok(files().list(known(params.name))) },
    {
      method: "GET",
      path: "/repos/:name/file",
      handle: ({ params, query }) => {
        const repo = known(params.name);
        const path = repoPath(query);
        if (fault("file-read-fails")) throw new HttpError(500, "internal", `Reading ${path} failed: the disk did not answer`);
        if (fault("file-read-text")) return okText(`contents of ${path}`);
        const file = files().read(repo, path);
        if (file === undefined) throw new HttpError(404, "not_found", `No file ${path} in ${repo}`);
        return ok(file);
      },
    },
  ];
}
