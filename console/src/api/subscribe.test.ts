import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiClient, loadChecks } from './client';
import { FakeWebSocket } from './testing/fakes';

const event = (seq: number) => ({
  seq,
  at: '2024-05-01T12:00:00Z',
  type: 'killswitch.changed',
  data: { state: { engaged: seq % 2 === 0, engagedAt: null, by: null } },
});

function subscribeOn(baseUrl: string, since?: number) {
  const client = new ApiClient({ baseUrl, token: 'tok', webSocket: FakeWebSocket });
  const calls = { onOpen: vi.fn(), onEvent: vi.fn(), onError: vi.fn() };
  const handle = client.subscribe({ since, ...calls });
  return { handle, socket: FakeWebSocket.last, ...calls };
}

describe('event stream', () => {
  beforeAll(async () => {
    await loadChecks();
  });
  beforeEach(() => FakeWebSocket.reset());

  it.each([
    ['http://127.0.0.1:4000/', undefined, 'ws://127.0.0.1:4000/api/v1/events'],
    ['http://127.0.0.1:4000', 0, 'ws://127.0.0.1:4000/api/v1/events?since=0'],
    ['https://console.example', 42, 'wss://console.example/api/v1/events?since=42'],
  ])('opens %s with since %s on %s, offering the protocol then the token', (base, since, url) => {
    const { socket } = subscribeOn(base, since);
    expect(socket.url).toBe(url);
    expect(socket.protocols).toEqual(['pelkrow.v1', 'pelkrow-token.tok']);
  });

  it('hands on valid events, reports each bad message once and keeps listening', () => {
    const { socket, onOpen, onEvent, onError } = subscribeOn('http://h');
    socket.open();
    socket.send('not json');
    socket.send({ ...event(2), type: 'task.deleted' });
    socket.send(event(3));
    expect(onOpen).toHaveBeenCalledOnce();
    expect(onError).toHaveBeenCalledTimes(2);
    expect(onError.mock.calls.every(([error]) => error instanceof Error && error.message !== 'Event stream error')).toBe(true);
    expect(onEvent.mock.calls.map(([e]) => e.seq)).toEqual([3]);
    expect(socket.closedByClient).toBe(false);
  });

  it('reports a failure of the listener itself and goes on', () => {
    const { socket, onEvent, onError } = subscribeOn('http://h');
    onEvent.mockImplementationOnce(() => {
      throw 'listener broke';
    });
    socket.send(event(1));
    socket.send(event(2));
    expect(onError.mock.calls[0]![0]).toEqual(new Error('listener broke'));
    expect(onEvent).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['an error followed by close', (s: FakeWebSocket) => s.fail()],
    ['a clean close by the server', (s: FakeWebSocket) => s.end()],
  ])('reports %s once as "Event stream error"', (_case, act) => {
    const { socket, onError } = subscribeOn('http://h');
    act(socket);
    expect(onError).toHaveBeenCalledOnce();
    expect(onError.mock.calls[0]![0].message).toBe('Event stream error');
  });

  it('stays quiet after the caller closed it', () => {
    const { handle, socket, onEvent, onError } = subscribeOn('http://h');
    handle.close();
    socket.send(event(1));
    socket.end();
    expect(socket.closedByClient).toBe(true);
    expect(onEvent).not.toHaveBeenCalled();
    expect(onError).not.toHaveBeenCalled();
  });
});
