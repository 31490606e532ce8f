import { ApiClient, ApiRoutes, type FetchLike, type RouteDef } from '../../src/api';

// A fetch that keeps every answer's raw text, so a test can hold the Supervisor's
// answers to its records exactly: nothing the record does not name, no member left
// for a default to fill in.

export interface RecordedCall {
  method: string;
  /** Path below the API base path. */
  path: string;
  status: number;
  contentType: string;
  text: string;
}

/** Records into `calls` (a new list unless given). */
export function recordingFetch(calls: RecordedCall[] = []): { fetch: FetchLike; calls: RecordedCall[] } {
  const fetch: FetchLike = async (url, init) => {
    const response = await globalThis.fetch(url, init);
    const text = await response.clone().text();
    calls.push({
      method: init.method ?? 'GET',
      path: new URL(url).pathname.replace(/^\/api\/v1/, ''),
      status: response.status,
      contentType: response.headers.get('content-type') ?? '',
      text,
    });
    return response;
  };
  return { fetch, calls };
}

/** A client of the real ApiClient that talks to a Supervisor directly with its token, keeping every answer. */
export function recordingClient(target: { url: string; token: string }, into?: RecordedCall[]): { api: ApiClient; calls: RecordedCall[] } {
  const { fetch, calls } = recordingFetch(into);
  return { api: new ApiClient({ baseUrl: `${target.url}/`, token: target.token, fetch }), calls };
}

function pattern(routePath: string): RegExp {
  return new RegExp(`^${routePath.replace(/:([A-Za-z_]\w*)/g, '[^/]+')}$`);
}

const table = Object.entries(ApiRoutes as Record<string, RouteDef>)
  .map(([id, route]) => ({ id, route, match: pattern(route.path), params: (route.path.match(/:/g) ?? []).length }))
  // A literal segment wins over a parameter in the same place (/workers/pause before /workers/:slot/...).
  .sort((a, b) => a.params - b.params);

/** The route id of a request by its method and path below the API base, or nothing. */
export function routeOf(method: string, path: string): { id: string; route: RouteDef } | undefined {
  return table.find((entry) => entry.route.method === method && entry.match.test(path));
}

const shape = (template: string) => template.replace(/:([A-Za-z_]\w*)/g, ':');

/** The route id whose template is this method and path, parameter names aside. */
export function routeByTemplate(method: string, template: string): string | undefined {
  return table.find((entry) => entry.route.method === method && shape(entry.route.path) === shape(template))?.id;
}
