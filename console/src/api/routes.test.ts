import { describe, expect, it } from 'vitest';
import { ApiClient } from './client';
import type { RouteDef } from './route-def';
import { ApiRoutes, extensionRoutes, guestSideRoutes, ticketRoutes } from './routes';
import { buildPath } from './request-parts';
import { methodOfRoute } from './testing/method-of-route';

const routes = Object.entries(ApiRoutes) as [string, RouteDef][];

function pathParams(path: string): string[] {
  return [...path.matchAll(/:([A-Za-z_]\w*)/g)].map((match) => match[1]!);
}


describe('route table', () => {
  it('holds 158 routes with the expected methods, and the sub-tables are merged in', () => {
    expect(routes).toHaveLength(158);
    const counts: Record<string, number> = {};
    for (const [, route] of routes) counts[route.method] = (counts[route.method] ?? 0) + 1;
    expect(counts).toEqual({ GET: 62, POST: 66, PUT: 13, DELETE: 17 });
    for (const table of [extensionRoutes, ticketRoutes, guestSideRoutes]) {
      for (const [id, route] of Object.entries(table)) expect(ApiRoutes[id as keyof typeof ApiRoutes]).toBe(route);
    }
    expect([Object.keys(extensionRoutes).length, Object.keys(ticketRoutes).length]).toEqual([10, 13]);
  });

  it('never has two routes that one request could match', () => {
    const shapes = routes.map(([, route]) => `${route.method} ${route.path.replace(/:\w+/g, ':')}`);
    expect(new Set(shapes).size).toBe(routes.length);
  });

  it('names every path parameter in the route params record, and substitutes them all', () => {
    for (const [id, route] of routes) {
      const names = pathParams(route.path);
      const declared = route.params ? Object.keys((route.params as unknown as { shape: object }).shape) : [];
      expect({ id, names: [...names].sort() }).toEqual({ id, names: [...declared].sort() });
      const built = buildPath(route.path, Object.fromEntries(names.map((name) => [name, 'x'])));
      expect(built, id).not.toContain(':');
    }
  });

  it('marks only the two content routes raw, with the two body limits', () => {
    const raw = routes.filter(([, route]) => route.raw).map(([id]) => id);
    expect(raw.sort()).toEqual(['getArtifactContent', 'getTicketAttachment']);
    const limits = Object.fromEntries(routes.filter(([, r]) => r.bodyLimit).map(([id, r]) => [id, r.bodyLimit]));
    expect(limits).toEqual({ createTask: 5657942, testAutomation: 10551296 });
  });

  it('offers one client method per owner-side route, 145 in all', () => {
    const methods = Object.getOwnPropertyNames(ApiClient.prototype).filter(
      (name) => !['constructor', 'call', 'subscribe', 'named'].includes(name),
    );
    expect(methods).toHaveLength(145);
    const guestSide = new Set(Object.keys(guestSideRoutes));
    const expected = new Set(routes.filter(([id]) => !guestSide.has(id)).map(([id]) => methodOfRoute[id] ?? id));
    expect(new Set(methods)).toEqual(expected);
  });
});
