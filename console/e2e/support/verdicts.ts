import { expect } from 'vitest';
import { ApiError, type ApiClient, type RouteDef } from '../../src/api';

/** A request body case: what it is, its route, its path parameters and the body. */
export type BodyCase = [string, RouteDef, Record<string, string>, unknown];

/** Sends each body; the Supervisor must take exactly those the route's record accepts. */
export async function expectSameVerdicts(api: ApiClient, cases: readonly BodyCase[]): Promise<void> {
  for (const [what, route, params, body] of cases) {
    const accepted = route.body!.safeParse(body).success;
    const answered = await api.call(route, { params, body }).then(
      () => true,
      (error: unknown) => {
        expect(error, what).toBeInstanceOf(ApiError);
        expect((error as ApiError).code, what).toBe('bad_request');
        return false;
      },
    );
    expect(answered, what).toBe(accepted);
  }
}

/** The ApiError a call fails with; the call must fail. */
export async function refusal(call: Promise<unknown>): Promise<ApiError> {
  const error = await call.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}
