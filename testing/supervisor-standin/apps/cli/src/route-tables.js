// The API's route tables: every `...Routes` export of the modules in routes/, in file
// order (the stand-in's own control routes, routes/standin.js, are served apart).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ROUTES_DIR = path.join(path.dirname(fileURLToPath(import.meta.url)), "routes");

export async function apiRouteTables() {
  const files = fs
    .readdirSync(ROUTES_DIR)
    .filter((name) => name.endsWith(".js") && name !== "standin.js")
    .sort();
  const tables = [];
  for (const file of files) {
    const module = await import(pathToFileURL(path.join(ROUTES_DIR, file)).href);
    for (const [name, make] of Object.entries(module)) {
      if (name.endsWith("Routes") && typeof make === "function") tables.push(make);
    }
  }
  return tables;
}
