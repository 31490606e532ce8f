import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, expect } from 'vitest';
import type { ApiClient, StreamHandle } from '../../src/api';
import type { StreamEvent } from '../../src/records';
import { recordingClient, routeByTemplate, routeOf, type RecordedCall } from './recording';
import { startStandin, STANDIN_ROOT, type RunningStandin } from './standin';

// What every contract test of the stand-in checks: the route modules it covers are served
// only with routes of the contract, each of their routes was called, and every answer it
// recorded holds exactly what its record names. Each module of the stand-in's routes/ folder
// is covered by exactly one contract test file, which names it in its `covers` list.

export const ROUTES_FOLDER = path.join(STANDIN_ROOT, 'apps', 'cli', 'src', 'routes');

export interface ServedRoute {
  method: string;
  path: string;
  /** The module file that serves it. */
  module: string;
}

/** The API route modules of the stand-in (its own control routes aside). */
export function routeModules(): string[] {
  return fs
    .readdirSync(ROUTES_FOLDER)
    .filter((name) => name.endsWith('.js') && name !== 'standin.js')
    .sort();
}

/** The routes that the named modules serve (all modules when none are named). */
export async function servedRoutes(modules: readonly string[] = routeModules()): Promise<ServedRoute[]> {
  const context = { state: { catalog: {} }, events: {}, version: 'contract' };
  const served: ServedRoute[] = [];
  for (const file of modules) {
    const module = (await import(/* @vite-ignore */ pathToFileURL(path.join(ROUTES_FOLDER, file)).href)) as Record<string, unknown>;
    for (const [name, make] of Object.entries(module)) {
      if (!name.endsWith('Routes') || typeof make !== 'function') continue;
      for (const route of make(context) as { method: string; path: string }[]) served.push({ method: route.method, path: route.path, module: file });
    }
  }
  return served;
}

/** Every route of the covered modules is a contract route and was called; every answer holds its record. */
export async function expectContractKept(calls: readonly RecordedCall[], covers: readonly string[]): Promise<void> {
  const served = await servedRoutes(covers);
  expect(served.filter((route) => routeByTemplate(route.method, route.path) === undefined)).toEqual([]);
  const called = new Set(calls.map((call) => routeOf(call.method, call.path)?.id));
  expect(served.map((route) => routeByTemplate(route.method, route.path)).filter((id) => !called.has(id))).toEqual([]);

  for (const call of calls) {
    const { id, route } = routeOf(call.method, call.path)!;
    const where = `${id} ${call.method} ${call.path}`;
    if (call.status < 200 || call.status > 299) {
      expect(JSON.parse(call.text), where).toEqual({ error: expect.any(String), message: expect.any(String) });
    } else if (route.raw) {
      expect(call.contentType, where).toBe('text/plain; charset=utf-8');
    } else {
      expect(call.contentType, where).toMatch(/^application\/json/);
      const raw: unknown = JSON.parse(call.text);
      expect(route.response.parse(raw), where).toEqual(raw);
    }
  }
}

export interface ContractStandin {
  /** The running stand-in and a client of the real ApiClient to it; both set before the first test. */
  standin: RunningStandin;
  api: ApiClient;
  /** Every answer the client got, raw. */
  readonly calls: RecordedCall[];
  /** Every event of the stream from the start, and the stream's errors. */
  readonly streamed: StreamEvent[];
  readonly streamErrors: Error[];
}

/**
 * Starts the stand-in before a describe block's tests, with a recording client talking to it
 * directly with its real token and (unless `stream` is false) the event stream open from the
 * start; stops both after them. Call inside the describe block.
 */
export function contractStandin(env: Record<string, string> = {}, { stream = true } = {}): ContractStandin {
  const contract = { calls: [], streamed: [], streamErrors: [] } as unknown as ContractStandin;
  let handle: StreamHandle | undefined;
  beforeAll(async () => {
    contract.standin = await startStandin(env);
    const { api } = recordingClient(contract.standin, contract.calls);
    contract.api = api;
    if (!stream) return;
    await new Promise<void>((resolve) => {
      handle = api.subscribe({
        since: 0,
        onOpen: resolve,
        onEvent: (event) => contract.streamed.push(event),
        onError: (error) => contract.streamErrors.push(error),
      });
    });
  });
  afterAll(async () => {
    handle?.close();
    await contract.standin?.stop();
  });
  return contract;
}
