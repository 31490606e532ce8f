// Reads the style sheet's files for tests: the entry's @import list, inlined in order.
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export const STYLES_DIR = dirname(fileURLToPath(import.meta.url));

export function importedFiles(): string[] {
  const entry = readFileSync(join(STYLES_DIR, "index.css"), "utf8");
  return [...entry.matchAll(/@import\s+"\.\/([^"]+)";/g)].map((m) => m[1]);
}

/** The whole sheet as the bundler would inline it. */
export function sheetText(): string {
  return importedFiles()
    .map((file) => readFileSync(join(STYLES_DIR, file), "utf8"))
    .join("\n");
}
