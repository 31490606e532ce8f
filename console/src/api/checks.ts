// Everything that reads the Supervisor's answers: the route table with the record schemas
// of every route, the reader of error answers and the event stream with its event reader.
// A chunk of its own that the client loads with its first request (client.ts), so the
// page paints its first frame while zod builds the schemas.
export { ApiRoutes } from './routes';
export { toApiError } from './errors';
export { openEventStream } from './subscribe';
