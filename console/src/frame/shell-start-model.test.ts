import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ShellStartModel } from './shell-start-model';
import type { SupervisorStatus } from './shell';

const status = (state: string, extra: Partial<SupervisorStatus> = {}): SupervisorStatus => ({
  state,
  home: '/home/u/.pelkrow',
  canStart: true,
  error: null,
  ...extra,
});

/** A shell whose answers the test hands out one by one, in any order. */
function fakeShell() {
  const statusCalls: { resolve: (s: SupervisorStatus) => void; reject: (e: unknown) => void }[] = [];
  const startCalls: { resolve: (s: SupervisorStatus) => void; reject: (e: unknown) => void }[] = [];
  const pending = <T,>(list: { resolve: (s: T) => void; reject: (e: unknown) => void }[]) =>
    new Promise<T>((resolve, reject) => list.push({ resolve, reject }));
  return {
    statusCalls,
    startCalls,
    control: { getStatus: () => pending(statusCalls), start: () => pending(startCalls) },
  };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

describe('ShellStartModel', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('asks once at mount and does not poll while stopped', async () => {
    const shell = fakeShell();
    const model = new ShellStartModel(shell.control);
    model.mount();
    expect(shell.statusCalls).toHaveLength(1);
    shell.statusCalls[0].resolve(status('stopped', { error: 'node not found' }));
    await settle();
    expect(model.getView()).toMatchObject({ starting: false, error: 'node not found', canStart: true });
    await vi.advanceTimersByTimeAsync(5000);
    expect(shell.statusCalls).toHaveLength(1);
    model.dispose();
  });

  it('polls every 500 ms while starting, then reports running once', async () => {
    const shell = fakeShell();
    const onRunning = vi.fn();
    const model = new ShellStartModel(shell.control, onRunning);
    model.mount();
    shell.statusCalls[0].resolve(status('stopped'));
    await settle();

    model.startSupervisor();
    // The flip to starting asks again at once.
    expect(shell.statusCalls).toHaveLength(2);
    expect(model.getView()).toMatchObject({ starting: true, canStart: false });
    shell.startCalls[0].resolve(status('starting'));
    shell.statusCalls[1].resolve(status('starting'));
    await settle();
    await vi.advanceTimersByTimeAsync(500);
    expect(shell.statusCalls).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(500);
    expect(shell.statusCalls).toHaveLength(4);

    shell.statusCalls[3].resolve(status('running'));
    await settle();
    expect(onRunning).toHaveBeenCalledTimes(1);
    // Starting ended: one more ask for the flip, then no polling.
    expect(shell.statusCalls).toHaveLength(5);
    expect(model.getView().starting).toBe(false);
    // An answer from a request made while starting is dropped now.
    shell.statusCalls[2].resolve(status('starting'));
    await settle();
    expect(model.getView().starting).toBe(false);
    await vi.advanceTimersByTimeAsync(2000);
    expect(shell.statusCalls).toHaveLength(5);
    model.dispose();
  });

  it('drops an answer that is older than one already taken', async () => {
    const shell = fakeShell();
    const model = new ShellStartModel(shell.control);
    model.mount();
    shell.statusCalls[0].resolve(status('starting'));
    await settle();
    await vi.advanceTimersByTimeAsync(1000);
    // Requests 2 and 3 are out; the newer answers first.
    shell.statusCalls[2].resolve(status('starting', { home: '/new' }));
    await settle();
    shell.statusCalls[1].resolve(status('starting', { home: '/old' }));
    await settle();
    expect(model.getView().status?.home).toBe('/new');
    model.dispose();
  });

  it('shows a failed start and lets the user try again', async () => {
    const shell = fakeShell();
    const model = new ShellStartModel(shell.control);
    model.mount();
    shell.statusCalls[0].resolve(status('stopped'));
    await settle();
    model.startSupervisor();
    shell.startCalls[0].reject(new Error('Node.js 18 is too old'));
    await settle();
    expect(model.getView()).toMatchObject({ starting: false, error: 'Error: Node.js 18 is too old', canStart: true });

    // A start answered "failed" shows the status's own error.
    model.startSupervisor();
    expect(model.getView().error).toBeNull();
    shell.startCalls[1].resolve(status('failed', { error: 'exited with code 1' }));
    await settle();
    expect(model.getView()).toMatchObject({ starting: false, error: 'exited with code 1' });
    model.dispose();
  });

  it('keeps the last good status on a failed poll, and a good poll clears that error', async () => {
    const shell = fakeShell();
    const model = new ShellStartModel(shell.control);
    model.mount();
    shell.statusCalls[0].resolve(status('starting'));
    await settle();
    await vi.advanceTimersByTimeAsync(500);
    shell.statusCalls[1].reject(new Error('The desktop shell answered 500'));
    await settle();
    expect(model.getView()).toMatchObject({ starting: true, error: 'Error: The desktop shell answered 500' });
    expect(model.getView().status?.state).toBe('starting');
    await vi.advanceTimersByTimeAsync(500);
    shell.statusCalls[2].resolve(status('starting'));
    await settle();
    expect(model.getView().error).toBeNull();
    model.dispose();
  });

  it('cannot start when the shell says so, and ignores answers after disposal', async () => {
    const shell = fakeShell();
    const onRunning = vi.fn();
    const model = new ShellStartModel(shell.control, onRunning);
    model.mount();
    shell.statusCalls[0].resolve(status('stopped', { canStart: false }));
    await settle();
    expect(model.getView().canStart).toBe(false);
    model.startSupervisor();
    expect(shell.startCalls).toHaveLength(0);

    // Unmount and mount again (as strict mode does): only the new mount's answer counts.
    model.dispose();
    model.mount();
    expect(shell.statusCalls).toHaveLength(2);
    model.dispose();
    shell.statusCalls[1].resolve(status('running'));
    await settle();
    expect(onRunning).not.toHaveBeenCalled();
  });
});
