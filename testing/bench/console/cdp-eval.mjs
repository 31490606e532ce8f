// node cdp-eval.mjs <devtools-port>: evaluates each line of standard input (a JavaScript
// expression) in Chromium's first page over the DevTools protocol and prints its value as
// one JSON line (null when the page is not there yet). Node's own WebSocket; no packages.
import { createInterface } from 'node:readline';

const port = process.argv[2];
let socket = null;
let next = 1;
const waiting = new Map();

async function connect() {
  const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
  const page = targets.find((t) => t.type === 'page');
  if (!page) return null;
  const ws = new WebSocket(page.webSocketDebuggerUrl);
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = reject;
  });
  ws.onmessage = (message) => {
    const reply = JSON.parse(message.data);
    waiting.get(reply.id)?.(reply);
    waiting.delete(reply.id);
  };
  return ws;
}

for await (const expression of createInterface({ input: process.stdin })) {
  let value = null;
  try {
    socket ??= await connect();
    if (socket) {
      const id = next++;
      const reply = await new Promise((resolve) => {
        waiting.set(id, resolve);
        socket.send(JSON.stringify({ id, method: 'Runtime.evaluate', params: { expression, returnByValue: true } }));
      });
      value = reply.result?.result?.value ?? null;
    }
  } catch {
    socket = null;
  }
  process.stdout.write(`${JSON.stringify(value)}\n`);
}
socket?.close();
process.exit(0);
