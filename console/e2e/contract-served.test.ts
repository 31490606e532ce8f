import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';
import { ApiRoutes } from '../src/api';
import { methodOfRoute } from '../src/api/testing/method-of-route';
import { servedRoutes } from './support/contract';
import { routeByTemplate } from './support/recording';
import { UNSERVED } from './support/unserved';

// The reverse of the other contract files: every route the console's client can call is served
// by the stand-in, or listed as unserved with its reason. The other contract files call every
// served route and hold its answer to its record (contract.test.ts checks that each route
// module is covered by one of them), so together every route the console calls answers a record
// that validates.

const SOURCES = path.resolve(fileURLToPath(new URL('../src', import.meta.url)));

// The console's own code: the screens, frame and store, without the client, tests and test helpers.
function consoleSources(folder = SOURCES): string[] {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'api' || entry.name === 'testing' ? [] : consoleSources(full);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [full] : [];
  });
}

describe('every route of the console is served by the stand-in', () => {
  test('each route id is served, or listed once as unserved with its reason', async () => {
    const served = new Set((await servedRoutes()).map((route) => routeByTemplate(route.method, route.path)));
    const ids = Object.keys(ApiRoutes);
    const unserved = Object.keys(UNSERVED);
    expect(unserved.filter((id) => !ids.includes(id)), 'listed, but no route of the contract').toEqual([]);
    expect(unserved.filter((id) => served.has(id)), 'listed as unserved, but served').toEqual([]);
    expect(ids.filter((id) => !served.has(id) && !unserved.includes(id)), 'neither served nor listed').toEqual([]);
    for (const id of unserved) expect(UNSERVED[id as keyof typeof UNSERVED], id).toMatch(/\S/);
  });

  test('no code of the console calls a route listed as unserved', () => {
    const texts = consoleSources().map((file) => [path.relative(SOURCES, file), fs.readFileSync(file, 'utf8')] as const);
    const callers = Object.keys(UNSERVED).flatMap((id) => {
      const method = methodOfRoute[id] ?? id;
      const call = new RegExp(`\\.${method}\\(|ApiRoutes\\.${id}\\b|\\bpass\\('${method}'`);
      return texts.filter(([, text]) => call.test(text)).map(([file]) => `${id} in ${file}`);
    });
    expect(callers).toEqual([]);
  });
});
