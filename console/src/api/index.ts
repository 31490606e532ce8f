export { ApiClient, createApiClient } from './client';
export type { BodyOf, CallArgs, QueryOf, ResultOf } from './client';
export { artifactContentUrl, PLACEHOLDER_TOKEN, readConnection } from './connection';
export type { ApiConnection, FetchLike, WebSocketFactory, WebSocketLike } from './connection';
export { ApiError, toApiError } from './errors';
export { buildPath, buildQuery } from './request-parts';
export type { HttpMethod, RouteDef } from './route-def';
export { ApiRoutes, CREATE_TASK_BODY_LIMIT, TEST_AUTOMATION_BODY_LIMIT, extensionRoutes, guestSideRoutes, ticketRoutes } from './routes';
export type { RouteId } from './routes';
export { ApiErrorBody, IdParam, SecretEntry, SecretName } from './shapes';
// The answer of getTask, kept with the task records.
export { TaskDetail } from '../records';
export { EVENT_STREAM_ERROR, eventStreamUrl } from './subscribe';
export type { StreamHandle, SubscribeOptions } from './subscribe';
