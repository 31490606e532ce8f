import { ApiError } from './failures';
import { ApiErrorBody } from './shapes';

export { ApiError };

/** Reads a non-2xx answer into an `ApiError`, keeping the server's own code and text when it sent them. */
export async function toApiError(response: Response): Promise<ApiError> {
  const text = await response.text();
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  const body = ApiErrorBody.safeParse(parsed);
  if (body.success) {
    return new ApiError(response.status, body.data.error, body.data.message, body.data.details);
  }
  return new ApiError(response.status, 'http_error', text === '' ? response.statusText : text);
}
