// An answer's JSON, read so that a big one never holds the page: its bytes arrive without the
// page's thread, and a body of many megabytes (a run history full of long mail, say) is decoded
// and parsed on a worker thread, which hands back the finished value. Small answers, and pages
// without workers (the unit tests' Node), are read in place.

/** Bodies from this size on are read off the page's thread. */
export const OFF_PAGE_BYTES = 256 * 1024;

type Reply = { id: number; value: unknown } | { id: number; error: string };

let worker: Worker | null | undefined;
let nextId = 0;
const waiting = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void; bytes: ArrayBuffer }>();

function parseHere(bytes: ArrayBuffer): unknown {
  return JSON.parse(new TextDecoder().decode(bytes));
}

/** The reader thread, started with the first big answer; null where there is none to have. */
function readerThread(): Worker | null {
  if (worker !== undefined) return worker;
  if (typeof Worker === 'undefined') return (worker = null);
  try {
    worker = new Worker(new URL('./answer-json-worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return (worker = null);
  }
  worker.onmessage = (event: MessageEvent<Reply>) => {
    const reply = event.data;
    const entry = waiting.get(reply.id);
    if (entry === undefined) return;
    waiting.delete(reply.id);
    if ('error' in reply) entry.reject(new SyntaxError(reply.error));
    else entry.resolve(reply.value);
  };
  // A thread that cannot start (a page that forbids it) leaves the reading to the page.
  worker.onerror = (event) => {
    event.preventDefault();
    worker?.terminate();
    worker = null;
    for (const [id, entry] of waiting) {
      waiting.delete(id);
      try {
        entry.resolve(parseHere(entry.bytes));
      } catch (error) {
        entry.reject(error instanceof Error ? error : new SyntaxError(String(error)));
      }
    }
  };
  return worker;
}

/** The answer's body as JSON, as `response.json()` gives it. */
export async function readAnswerJson(response: Response): Promise<unknown> {
  const bytes = await response.arrayBuffer();
  const thread = bytes.byteLength >= OFF_PAGE_BYTES ? readerThread() : null;
  if (thread === null) return parseHere(bytes);
  return new Promise((resolve, reject) => {
    const id = nextId++;
    // The bytes stay here until the answer comes back, for the page to read should the thread fail.
    waiting.set(id, { resolve, reject, bytes });
    const copy = bytes.slice(0);
    thread.postMessage({ id, bytes: copy }, [copy]);
  });
}
