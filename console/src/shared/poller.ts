// A repeating load that never overlaps itself: a tick while a load is in flight is skipped,
// and an answer that comes back after stop() (or after a restart) is dropped.

export type PollResult<T> = { ok: true; data: T } | { ok: false; error: unknown };

export class Poller<T> {
  private timer: ReturnType<typeof setInterval> | null = null;
  private generation = 0;
  private inFlight = false;
  /** A load was asked for while one ran: run again once it settles. */
  private again = false;
  /** Who waits for the load that began after they asked (the one running now, or the next). */
  private waitingNow: (() => void)[] = [];
  private waitingNext: (() => void)[] = [];

  constructor(
    private readonly load: () => Promise<T>,
    private readonly intervalMs: number,
    private readonly onResult: (result: PollResult<T>) => void,
  ) {}

  get running(): boolean {
    return this.timer !== null;
  }

  /** Loads at once and then every interval. */
  start(): void {
    this.stop();
    this.timer = setInterval(() => this.tick(), this.intervalMs);
    this.tick();
  }

  stop(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.generation += 1;
    this.inFlight = false;
    this.again = false;
    this.release([...this.waitingNow, ...this.waitingNext]);
    this.waitingNow = [];
    this.waitingNext = [];
  }

  /**
   * Loads now; while a load runs, once more right after it. Settles once a load that began
   * after the call has been answered (or the poller stopped), so what it shows is newer than
   * whatever the caller just changed.
   */
  now(): Promise<void> {
    return new Promise((resolve) => {
      if (this.inFlight) {
        this.again = true;
        this.waitingNext.push(resolve);
      } else {
        this.waitingNow.push(resolve);
        this.tick();
      }
    });
  }

  private release(waiting: readonly (() => void)[]): void {
    for (const resolve of waiting) resolve();
  }

  private tick(): void {
    if (this.inFlight) return;
    this.inFlight = true;
    const generation = this.generation;
    const settle = (result: PollResult<T>) => {
      if (generation !== this.generation) return;
      this.inFlight = false;
      const answered = this.waitingNow;
      this.waitingNow = [];
      this.onResult(result);
      this.release(answered);
      if (this.again && generation === this.generation) {
        this.again = false;
        this.waitingNow = this.waitingNext;
        this.waitingNext = [];
        this.tick();
      }
    };
    let pending: Promise<T>;
    try {
      pending = this.load();
    } catch (error) {
      pending = Promise.reject(error);
    }
    pending.then(
      (data) => settle({ ok: true, data }),
      (error: unknown) => settle({ ok: false, error }),
    );
  }
}
