import { afterAll, it, vi } from 'vitest';
import { FakeWebSocket, useFakeClock } from '../src/api/testing/fakes';
import { PelkrowStore } from '../src/store';
import { FakeSupervisor, event, progress, settle, task } from '../src/store/testing/supervisor';

// Feeds 10,000 events at 1,000 per second (one per fake millisecond) through the real client
// validation into the store, and reports how long the page's thread is held at a stretch.

const EVENTS = 10_000;
const TASKS = 20;

type Internals = { flushMerge(): void };

it('store under a steady event stream', async () => {
  useFakeClock();
  FakeWebSocket.reset();
  const supervisor = new FakeSupervisor();
  supervisor.tasks = Array.from({ length: TASKS }, (_, i) => task(`t${i}`));
  const store = new PelkrowStore(supervisor.client);
  store.start();
  await settle();
  for (let i = 0; i < 5; i += 1) await store.loadTask(`t${i}`);

  const merges: number[] = [];
  const proto = PelkrowStore.prototype as unknown as Internals;
  const flush = proto.flushMerge;
  proto.flushMerge = function (this: Internals) {
    const began = performance.now();
    flush.call(this);
    merges.push(performance.now() - began);
  };
  let renders = 0;
  store.subscribe(() => {
    renders += 1;
  });

  const handling: number[] = [];
  const timers: number[] = [];
  const began = performance.now();
  for (let seq = 1; seq <= EVENTS; seq += 1) {
    const taskId = `t${seq % TASKS}`;
    const message =
      seq % 50 === 0
        ? event(seq, 'task.state_changed', { taskId, from: 'in_progress', to: 'checks', reason: null })
        : progress(seq, taskId);
    const frame = JSON.stringify(message);
    const start = performance.now();
    FakeWebSocket.last.send(frame);
    handling.push(performance.now() - start);
    const tick = performance.now();
    await vi.advanceTimersByTimeAsync(1);
    timers.push(performance.now() - tick);
  }
  await vi.advanceTimersByTimeAsync(200);
  await settle();
  const wall = performance.now() - began;
  proto.flushMerge = flush;

  const max = (values: number[]) => values.reduce((a, b) => Math.max(a, b), 0);
  const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
  const sorted = [...handling].sort((a, b) => a - b);
  const stored = Object.values(store.getState().events).reduce((n, list) => n + list.length, 0);
  const rows: [string, string][] = [
    ['events fed / kept in lists', `${EVENTS} / ${stored}`],
    ['sockets opened (reopen every 1000)', String(FakeWebSocket.instances.length)],
    ['state changes (listener calls)', String(renders)],
    ['merges', String(merges.length)],
    ['total merge time', `${sum(merges).toFixed(1)} ms`],
    ['longest merge', `${max(merges).toFixed(3)} ms`],
    ['first event (cold validation code)', `${handling[0]!.toFixed(3)} ms`],
    ['event handling, median / p99 / max', `${sorted[EVENTS >> 1]!.toFixed(3)} / ${sorted[Math.floor(EVENTS * 0.99)]!.toFixed(3)} / ${max(handling.slice(1)).toFixed(3)} ms (after the first)`],
    ['longest timer turn (merge, debounce)', `${max(timers).toFixed(3)} ms`],
    ['longest synchronous block', `${Math.max(max(handling), max(merges)).toFixed(3)} ms (frame budget 16 ms)`],
    ['wall time for 10 s of stream', `${wall.toFixed(0)} ms`],
  ];
  console.log(`\nstore-events\n${rows.map(([k, v]) => `  ${k.padEnd(40)} ${v}`).join('\n')}`);
  store.stop();
});

afterAll(() => vi.useRealTimers());
