import { expect } from 'vitest';
import { routeByTemplate, routeOf, type RecordedCall } from './recording';
import { servedRoutes } from './served-routes';

/**
 * Every route of the named route modules was called, and every recorded answer holds exactly
 * what its record names: refusals as error bodies, JSON answers equal to their parsed records.
 */
export async function expectRoutesCalledExactly(files: readonly string[], calls: readonly RecordedCall[]): Promise<void> {
  const served = (await servedRoutes(files)).map((route) => routeByTemplate(route.method, route.path));
  expect(served).not.toContain(undefined);
  const called = new Set(calls.map((call) => routeOf(call.method, call.path)?.id));
  expect(served.filter((id) => !called.has(id))).toEqual([]);
  for (const call of calls) {
    const { id, route } = routeOf(call.method, call.path)!;
    const where = `${id} ${call.method} ${call.path}`;
    if (call.status < 200 || call.status > 299) {
      expect(JSON.parse(call.text), where).toEqual({ error: expect.any(String), message: expect.any(String) });
    } else {
      expect(call.contentType, where).toMatch(/^application\/json/);
      const raw: unknown = JSON.parse(call.text);
      expect(route.response.parse(raw), where).toEqual(raw);
    }
  }
}
