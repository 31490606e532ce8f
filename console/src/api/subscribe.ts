import { EVENT_STREAM_PATH, StreamEvent, WS_SUBPROTOCOL, WS_TOKEN_PROTOCOL_PREFIX } from '../records';
import type { WebSocketFactory } from './connection';
import { EVENT_STREAM_ERROR } from './failures';
import { buildQuery } from './request-parts';

export { EVENT_STREAM_ERROR };

export interface SubscribeOptions {
  /** Only events after this sequence number are wanted. */
  since?: number;
  onOpen?: () => void;
  onEvent: (event: StreamEvent) => void;
  onError?: (error: Error) => void;
}

export interface StreamHandle {
  close(): void;
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

function messageText(data: unknown): string {
  if (typeof data === 'string') return data;
  if (data instanceof ArrayBuffer) return new TextDecoder().decode(data);
  return String(data);
}

export function eventStreamUrl(base: string, since: number | undefined): string {
  const url = `${base}${EVENT_STREAM_PATH}${buildQuery({ since })}`;
  return url.replace(/^[A-Za-z][A-Za-z0-9+.-]*:/, (scheme) => (scheme.toLowerCase() === 'https:' ? 'wss:' : 'ws:'));
}

export function openEventStream(
  base: string,
  token: string,
  Socket: WebSocketFactory,
  options: SubscribeOptions,
): StreamHandle {
  const socket = new Socket(eventStreamUrl(base, options.since), [WS_SUBPROTOCOL, `${WS_TOKEN_PROTOCOL_PREFIX}${token}`]);
  let closedByCaller = false;
  let failureReported = false;

  const report = (error: Error) => {
    if (!closedByCaller) options.onError?.(error);
  };
  // An error event is usually followed by close; one report per socket is enough. A stream the
  // server ended cleanly would otherwise go unnoticed and live updates would stop silently.
  const reportFailure = () => {
    if (failureReported) return;
    failureReported = true;
    report(new Error(EVENT_STREAM_ERROR));
  };

  socket.addEventListener('open', () => {
    if (!closedByCaller) options.onOpen?.();
  });
  socket.addEventListener('message', (message: { data: unknown }) => {
    if (closedByCaller) return;
    try {
      options.onEvent(StreamEvent.parse(JSON.parse(messageText(message.data))));
    } catch (error) {
      report(asError(error));
    }
  });
  socket.addEventListener('error', reportFailure);
  socket.addEventListener('close', reportFailure);

  return {
    close() {
      closedByCaller = true;
      socket.close();
    },
  };
}
