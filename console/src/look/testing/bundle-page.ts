// Builds a test page's entry into one classic script, for loading into a bare page in Chromium.
import { build } from "vite";

export async function bundlePage(entry: string, name: string): Promise<string> {
  const result = await build({
    configFile: false,
    mode: "production",
    logLevel: "silent",
    define: { "process.env.NODE_ENV": '"production"' },
    // Vitest runs with NODE_ENV "test", which would otherwise pick the development JSX runtime.
    oxc: { jsx: { runtime: "automatic", development: false } },
    build: { write: false, minify: false, lib: { entry, formats: ["iife"], name } },
  });
  const outputs = Array.isArray(result) ? result : [result];
  for (const output of outputs) {
    if ("output" in output) {
      const chunk = output.output.find((o) => o.type === "chunk");
      if (chunk && "code" in chunk) return chunk.code;
    }
  }
  throw new Error("no script built");
}
