// Which family a model or endpoint belongs to: Claude, a local model, or anything else.
import type { Endpoint } from '../records';
import { splitModelRef } from '../records/model-ref';

export type ModelClass = 'claude' | 'local' | 'other';

/** The Claude provider's API host; an endpoint pointing there is Claude whatever its name. */
export const CLAUDE_API_DOMAIN = 'api.anthropic.com';

const PRIVATE_HOST =
  /^(localhost|127\.\d+\.\d+\.\d+|\[?::1\]?|0\.0\.0\.0|10\.\d+\.\d+\.\d+|192\.168\.\d+\.\d+|172\.(1[6-9]|2\d|3[01])\.\d+\.\d+|host\.docker\.internal|host\.containers\.internal|[\w-]+\.local|[\w-]+\.lan|[\w-]+\.home\.arpa)$/i;

export function isPrivateHost(url: string): boolean {
  let host: string;
  try {
    host = new URL(url).hostname;
  } catch {
    return false;
  }
  return PRIVATE_HOST.test(host);
}

/** The host of a URL, or null when the text is not a URL. */
function hostOf(url: string): string | null {
  try {
    return new URL(url).hostname.toLowerCase();
  } catch {
    return null;
  }
}

/** Points at the Claude API: the host is its domain or a name under it, never a look-alike. */
export function isClaudeApiUrl(url: string): boolean {
  const host = hostOf(url);
  return host !== null && (host === CLAUDE_API_DOMAIN || host.endsWith(`.${CLAUDE_API_DOMAIN}`));
}

export function endpointClass(endpoint: Pick<Endpoint, 'name' | 'tags' | 'baseUrl'>): ModelClass {
  if (endpoint.name === 'claude' || endpoint.tags.includes('claude') || isClaudeApiUrl(endpoint.baseUrl)) {
    return 'claude';
  }
  if (endpoint.tags.includes('local') || isPrivateHost(endpoint.baseUrl)) return 'local';
  return 'other';
}

export function modelClass(
  model: string | null | undefined,
  endpoints: readonly Pick<Endpoint, 'name' | 'tags' | 'baseUrl'>[],
): ModelClass {
  if (model === null || model === undefined || model === '') return 'other';
  const { endpoint, model: name } = splitModelRef(model);
  if (endpoint === 'claude' || name.startsWith('claude')) return 'claude';
  const found = endpoints.find((entry) => entry.name === endpoint);
  return found === undefined ? 'other' : endpointClass(found);
}
