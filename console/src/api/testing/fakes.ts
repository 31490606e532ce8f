import { vi } from 'vitest';
import type { WebSocketLike } from '../connection';

// Test doubles for the page's fetch and WebSocket. Importing this module also moves the clock
// out of UTC, so that any time handled as local text would show in the tests.
(globalThis as unknown as { process: { env: Record<string, string | undefined> } }).process.env.TZ = 'Europe/Berlin';

/** Fake timers that also fake Date, leaving microtasks and I/O callbacks real. */
export function useFakeClock(now = Date.UTC(2024, 4, 1, 12, 0, 0)): void {
  vi.useFakeTimers({ now, toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
}

export interface SentRequest {
  method: string;
  url: string;
  /** Path below the API base path, without the query. */
  path: string;
  query: URLSearchParams;
  headers: Record<string, string>;
  body: string | undefined;
}

export type FetchHandler = (request: SentRequest) => Response | Promise<Response>;

/** A fetch that records each request and answers through the handler. */
export function recordingFetch(handler: FetchHandler = () => json(200, {})) {
  const requests: SentRequest[] = [];
  const fetch = async (url: string, init: RequestInit): Promise<Response> => {
    const parsed = new URL(url);
    const request: SentRequest = {
      method: init.method ?? 'GET',
      url,
      path: parsed.pathname.replace(/^\/api\/v1/, ''),
      query: parsed.searchParams,
      headers: { ...(init.headers as Record<string, string>) },
      body: init.body === undefined ? undefined : String(init.body),
    };
    requests.push(request);
    return handler(request);
  };
  return { fetch, requests };
}

export function json(status: number, body: unknown, statusText = ''): Response {
  return new Response(JSON.stringify(body), { status, statusText, headers: { 'content-type': 'application/json' } });
}

type Listener = (event: any) => void;

/** A WebSocket whose server side the test drives. */
export class FakeWebSocket implements WebSocketLike {
  static instances: FakeWebSocket[] = [];
  readonly url: string;
  readonly protocols: string[];
  closedByClient = false;
  private readonly listeners = new Map<string, Listener[]>();

  constructor(url: string, protocols: string[]) {
    this.url = url;
    this.protocols = protocols;
    FakeWebSocket.instances.push(this);
  }

  static reset(): void {
    FakeWebSocket.instances = [];
  }

  static get last(): FakeWebSocket {
    const socket = FakeWebSocket.instances[FakeWebSocket.instances.length - 1];
    if (socket === undefined) throw new Error('no socket was opened');
    return socket;
  }

  addEventListener(type: string, listener: Listener): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }

  close(): void {
    this.closedByClient = true;
  }

  private emit(type: string, event: unknown): void {
    for (const listener of this.listeners.get(type) ?? []) listener(event);
  }

  open(): void {
    this.emit('open', {});
  }

  send(data: unknown): void {
    this.emit('message', { data: typeof data === 'string' ? data : JSON.stringify(data) });
  }

  fail(): void {
    this.emit('error', {});
    this.emit('close', { code: 1006 });
  }

  end(): void {
    this.emit('close', { code: 1000 });
  }
}
