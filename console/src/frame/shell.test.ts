import { describe, expect, it, vi } from 'vitest';
import { getShellStatus, listenShellCommand, SHELL_COMMAND_EVENT, startShellSupervisor, type ShellFetch } from './shell';

const answer = (status: number, body: string): ShellFetch =>
  vi.fn(async () => new Response(body, { status, headers: { 'content-type': 'application/json' } }));

describe('shell status requests', () => {
  it('reads a status and sends the right request', async () => {
    const fetchImpl = answer(200, JSON.stringify({ state: 'running', ownedByApp: true, home: '/h', canStart: true, error: null, logFile: null }));
    await expect(startShellSupervisor(fetchImpl)).resolves.toMatchObject({ state: 'running', home: '/h' });
    expect(fetchImpl).toHaveBeenCalledWith('/__pelkrow/shell/supervisor/start', { method: 'POST', headers: { accept: 'application/json' } });
  });

  it.each([
    ['error body with a message', 500, JSON.stringify({ error: 'internal', message: 'The Supervisor control failed' }), 'The Supervisor control failed'],
    ['error body without a message', 403, JSON.stringify({ error: 'forbidden' }), 'The desktop shell answered 403'],
    ['error body that is not JSON', 502, '<html>Bad gateway</html>', 'The desktop shell answered 502'],
    ['success without a state', 200, JSON.stringify({ home: '/h' }), 'The desktop shell answered 200'],
    ['success that is null', 200, 'null', 'The desktop shell answered 200'],
  ])('fails on an %s', async (_name, status, body, message) => {
    await expect(getShellStatus(answer(status, body))).rejects.toThrow(message);
  });

  it('fails with the JSON reader error on a success that is not JSON', async () => {
    await expect(getShellStatus(answer(200, 'ok'))).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe('listenShellCommand', () => {
  it('acts only on toggle-mission-control, once per event even after a remount', () => {
    const target = new EventTarget();
    const callback = vi.fn();
    // Strict mode installs, removes and installs again.
    listenShellCommand(callback, target)();
    const stop = listenShellCommand(callback, target);
    target.dispatchEvent(new CustomEvent(SHELL_COMMAND_EVENT, { detail: 'toggle-mission-control' }));
    target.dispatchEvent(new CustomEvent(SHELL_COMMAND_EVENT, { detail: 'reload' }));
    target.dispatchEvent(new CustomEvent(SHELL_COMMAND_EVENT, { detail: { command: 'toggle-mission-control' } }));
    expect(callback).toHaveBeenCalledTimes(1);
    stop();
    target.dispatchEvent(new CustomEvent(SHELL_COMMAND_EVENT, { detail: 'toggle-mission-control' }));
    expect(callback).toHaveBeenCalledTimes(1);
  });
});
