import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { Poller, type PollResult } from './poller';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe('Poller', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('never starts a load while one is in flight, and resumes ticking after it settles', async () => {
    const pending: ReturnType<typeof deferred<number>>[] = [];
    const load = vi.fn(() => {
      const next = deferred<number>();
      pending.push(next);
      return next.promise;
    });
    const results: PollResult<number>[] = [];
    const poller = new Poller(load, 1000, (result) => results.push(result));
    poller.start();
    expect(load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(load).toHaveBeenCalledTimes(1);
    pending[0]!.resolve(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(load).toHaveBeenCalledTimes(2);
    expect(results).toEqual([{ ok: true, data: 1 }]);
    poller.stop();
  });

  test('drops an answer that comes back after stop or a restart', async () => {
    const slow = deferred<string>();
    const results: PollResult<string>[] = [];
    const load = vi.fn<() => Promise<string>>().mockReturnValueOnce(slow.promise).mockResolvedValue('fresh');
    const poller = new Poller(load, 1000, (result) => results.push(result));
    poller.start();
    poller.start();
    await vi.advanceTimersByTimeAsync(0);
    slow.resolve('late');
    await vi.advanceTimersByTimeAsync(0);
    expect(results).toEqual([{ ok: true, data: 'fresh' }]);
    poller.stop();
    await vi.advanceTimersByTimeAsync(5000);
    expect(load).toHaveBeenCalledTimes(2);
  });

  test('a reload asked for during a load runs once right after it; failures are reported, ticking goes on', async () => {
    const first = deferred<number>();
    const load = vi.fn<() => Promise<number>>().mockReturnValueOnce(first.promise).mockRejectedValueOnce(new Error('down')).mockResolvedValue(3);
    const results: PollResult<number>[] = [];
    const poller = new Poller(load, 10_000, (result) => results.push(result));
    poller.start();
    poller.now();
    poller.now();
    expect(load).toHaveBeenCalledTimes(1);
    first.resolve(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(load).toHaveBeenCalledTimes(2);
    expect(results.map((r) => r.ok)).toEqual([true, false]);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(results.at(-1)).toEqual({ ok: true, data: 3 });
    poller.stop();
  });

  test('now() settles only once a load that began after it was asked for is answered', async () => {
    const pending: ReturnType<typeof deferred<number>>[] = [];
    const load = vi.fn(() => {
      const next = deferred<number>();
      pending.push(next);
      return next.promise;
    });
    const seen: number[] = [];
    const poller = new Poller(load, 60_000, (result) => result.ok && seen.push(result.data));
    poller.start(); // a load from before the change is in flight
    let settled = false;
    const reloaded = poller.now().then(() => (settled = true));
    pending[0]!.resolve(1);
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(false); // that answer may predate the change
    expect(load).toHaveBeenCalledTimes(2);
    pending[1]!.resolve(2);
    await reloaded;
    expect(seen).toEqual([1, 2]);
    // With no load in flight, the load it starts is the one.
    const again = poller.now();
    pending[2]!.resolve(3);
    await again;
    expect(seen).toEqual([1, 2, 3]);
    // Stopped, nobody waits for ever.
    const stopped = poller.now();
    poller.stop();
    await stopped;
  });
});
