import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { STANDIN_ROOT } from './standin';

// The stand-in's own route table, read from its route modules: each contract test holds the
// modules it covers to being called in full.

export interface ServedRoute {
  method: string;
  path: string;
}

/** The routes of the named modules (file names in routes/), or of all of them. */
export async function servedRoutes(files?: readonly string[]): Promise<ServedRoute[]> {
  const folder = path.join(STANDIN_ROOT, 'apps', 'cli', 'src', 'routes');
  const context = { state: { catalog: {} }, events: {}, version: 'contract' };
  const served: ServedRoute[] = [];
  const wanted = (name: string) => name.endsWith('.js') && name !== 'standin.js' && (files === undefined || files.includes(name));
  for (const file of fs.readdirSync(folder).filter(wanted)) {
    const module = (await import(/* @vite-ignore */ pathToFileURL(path.join(folder, file)).href)) as Record<string, unknown>;
    for (const [name, make] of Object.entries(module)) {
      if (!name.endsWith('Routes') || typeof make !== 'function') continue;
      for (const route of make(context) as ServedRoute[]) served.push({ method: route.method, path: route.path });
    }
  }
  return served;
}
