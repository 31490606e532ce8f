// The failures callers tell apart, without the schemas that read the answers.

/** A failed request: the HTTP status and the server's error code and text. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;
  readonly code: string;
  readonly details?: unknown;

  constructor(status: number, code: string, message: string, details?: unknown) {
    super(message);
    this.status = status;
    this.code = code;
    if (details !== undefined) this.details = details;
  }
}

/** The message every socket failure, the socket's close included, is reported with. */
export const EVENT_STREAM_ERROR = 'Event stream error';
