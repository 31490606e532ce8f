import { API_BASE_PATH } from '../records/paths';

/** The fixed token of pages served by the desktop shell, which puts the real one in its place. */
export const PLACEHOLDER_TOKEN = 'own-stubs';

export type FetchLike = (url: string, init: RequestInit) => Promise<Response>;

/** The part of a WebSocket the event stream uses. */
export interface WebSocketLike {
  addEventListener(type: 'open' | 'message' | 'error' | 'close', listener: (event: any) => void): void;
  close(): void;
}
export type WebSocketFactory = new (url: string, protocols: string[]) => WebSocketLike;

export interface ApiConnection {
  baseUrl: string;
  token: string;
  /** Stands in for the page's `fetch`. */
  fetch?: FetchLike;
  /** Stands in for the page's `WebSocket`. */
  webSocket?: WebSocketFactory;
}

declare global {
  interface Window {
    __PELKROW_CONNECTION__?: ApiConnection | null;
  }
}

/** The page's override when one is set, else the page's own origin with the placeholder token. */
export function readConnection(): ApiConnection {
  const override = typeof window === 'undefined' ? undefined : window.__PELKROW_CONNECTION__;
  if (override !== undefined && override !== null) return override;
  return { baseUrl: window.location.origin, token: PLACEHOLDER_TOKEN };
}

/** A plain link to an artifact's content; only pages behind the shell's session cookie can use one. */
export function artifactContentUrl(artifactId: string, connection: ApiConnection = readConnection()): string | null {
  if (connection.token !== PLACEHOLDER_TOKEN) return null;
  return `${connection.baseUrl}${API_BASE_PATH}/artifacts/${encodeURIComponent(artifactId)}/content`;
}
