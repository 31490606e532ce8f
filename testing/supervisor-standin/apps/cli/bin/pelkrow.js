#!/usr/bin/env node
// Stand-in Supervisor for tests and demos of the desktop shell: `pelkrow serve`.
import { serve } from "../src/serve.js";

const [command] = process.argv.slice(2);
if (command !== "serve") {
  process.stderr.write("usage: pelkrow serve\n");
  process.exit(2);
}
serve().catch((err) => {
  process.stderr.write(`pelkrow stand-in: ${err && err.stack ? err.stack : err}\n`);
  process.exit(1);
});
