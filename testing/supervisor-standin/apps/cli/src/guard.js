// What stands between the listeners and a peer that sends anything at all: no request,
// upgrade or reset may end the process that every browser suite and the demo talk to.
import { sendError } from "./json.js";

// The request target as a URL, or null when it is none. An origin-form target is a path,
// so "//x" is the path //x, not a host named x.
export function requestUrl(req) {
  const target = req.url;
  if (typeof target !== "string" || target === "") return null;
  try {
    return new URL(target.startsWith("/") ? `http://localhost${target}` : target, "http://localhost");
  } catch {
    return null;
  }
}

// A fault of the stand-in itself: said on stderr, answered 500 while the head is unsent.
function failed(res, err) {
  process.stderr.write(`pelkrow stand-in: ${err && err.stack ? err.stack : err}\n`);
  if (!res.headersSent) sendError(res, 500, "internal", String(err && err.message ? err.message : err));
  else res.destroy();
}

// A request listener whose throws and rejections become 500 answers, not a dead process.
export function guardedRequests(handle) {
  return (req, res) => {
    Promise.resolve()
      .then(() => handle(req, res))
      .catch((err) => {
        try {
          failed(res, err);
        } catch {
          res.destroy();
        }
      });
  };
}

// An upgrade listener whose throws close that one connection.
export function guardedUpgrades(handle) {
  return (req, socket, head) => {
    try {
      handle(req, socket, head);
    } catch (err) {
      process.stderr.write(`pelkrow stand-in: upgrade: ${err && err.stack ? err.stack : err}\n`);
      socket.destroy();
    }
  };
}

// Every socket gets an 'error' listener from its first moment: a peer that resets while its
// answer is written (an upgrade the server has taken over included) closes only its own socket.
export function quietSocketErrors(server) {
  server.on("connection", (socket) => socket.on("error", () => socket.destroy()));
}
