import type { z } from 'zod';

export type HttpMethod = 'GET' | 'POST' | 'PUT' | 'DELETE';

/** One route of the Supervisor API, relative to the API base path. */
export interface RouteDef<Res extends z.ZodType = z.ZodType> {
  readonly method: HttpMethod;
  /** Path below the API base path; a segment `:name` is a path parameter. */
  readonly path: string;
  /** What the Supervisor does here; documentation only. */
  readonly summary: string;
  /** Path parameters, query and body are checked by the Supervisor; the client only sends them. */
  readonly params?: z.ZodType;
  readonly query?: z.ZodType;
  readonly body?: z.ZodType;
  /** What a 2xx answer must be; every answer is validated against it. */
  readonly response: Res;
  /** The answer is plain text rather than JSON. */
  readonly raw?: boolean;
  /** Largest request body in bytes the Supervisor accepts on this route. */
  readonly bodyLimit?: number;
}

/** Keeps each route's own record types while checking the table's shape. */
export function defineRoutes<const T extends Record<string, RouteDef>>(routes: T): T {
  return routes;
}
