import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { STANDIN_ROOT } from './standin';

export interface ServedRoute {
  method: string;
  path: string;
  /** The route module that serves it. */
  file: string;
}

// The stand-in's own route table, read from its route modules (all of them, or those named).
export async function servedRoutes(files?: readonly string[]): Promise<ServedRoute[]> {
  const folder = path.join(STANDIN_ROOT, 'apps', 'cli', 'src', 'routes');
  const context = { state: { catalog: {} }, events: {}, version: 'contract' };
  const served: ServedRoute[] = [];
  const names = fs.readdirSync(folder).filter((name) => name.endsWith('.js') && name !== 'standin.js');
  for (const file of names.filter((name) => files === undefined || files.includes(name))) {
    const module = (await import(/* @vite-ignore */ pathToFileURL(path.join(folder, file)).href)) as Record<string, unknown>;
    for (const [name, make] of Object.entries(module)) {
      if (!name.endsWith('Routes') || typeof make !== 'function') continue;
      for (const route of make(context) as ServedRoute[]) served.push({ method: route.method, path: route.path, file });
    }
  }
  return served;
}
