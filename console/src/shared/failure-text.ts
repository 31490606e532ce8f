import type { Outside } from './outside-text';
/** What a failed call shows: an error's own message, else the thrown value as text. */
export function failureText(error: unknown): Outside {
  return error instanceof Error ? error.message : String(error);
}
