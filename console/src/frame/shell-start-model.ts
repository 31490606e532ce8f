// What the start panel knows about the desktop shell's Supervisor, apart from React: it asks for
// the status at once and whenever "starting" flips, polls every 500 ms while starting, and
// drops answers that an older request or a gone panel brings back.
import type { SupervisorStatus } from './shell';

export const START_POLL_MS = 500;

export interface ShellControl {
  getStatus: () => Promise<SupervisorStatus>;
  start: () => Promise<SupervisorStatus>;
}

export interface StartPanelView {
  status: SupervisorStatus | null;
  starting: boolean;
  /** The error to show, if any. */
  error: string | null;
  canStart: boolean;
}

const errorText = (error: unknown) => String(error);

export class ShellStartModel {
  private status: SupervisorStatus | null = null;
  private localError: string | null = null;
  /** Whether the local error came from polling, so that a good poll answer clears it. */
  private errorFromPoll = false;
  private flag = false;
  private wasStarting = false;
  /** Raised whenever "starting" flips and at disposal: older answers are dropped. */
  private generation = 0;
  private lastRequest = 0;
  private lastAccepted = 0;
  private timer: ReturnType<typeof setInterval> | null = null;
  private disposed = false;
  private view: StartPanelView;
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly shell: ShellControl,
    private onRunning: () => void = () => {},
  ) {
    this.view = this.makeView();
  }

  setOnRunning(onRunning: () => void): void {
    this.onRunning = onRunning;
  }

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getView = (): StartPanelView => this.view;

  mount(): void {
    this.disposed = false;
    this.wasStarting = this.starting;
    this.restartPolling();
  }

  dispose(): void {
    this.disposed = true;
    this.generation += 1;
    this.stopTimer();
  }

  readonly startSupervisor = (): void => {
    if (this.disposed || !this.view.canStart) return;
    this.localError = null;
    this.flag = true;
    this.changed();
    this.shell.start().then(
      (answer) => {
        if (this.disposed) return;
        this.status = answer;
        if (answer.state !== 'starting') this.flag = false;
        this.changed();
      },
      (error: unknown) => {
        if (this.disposed) return;
        this.flag = false;
        this.localError = errorText(error);
        this.errorFromPoll = false;
        this.changed();
      },
    );
  };

  private get starting(): boolean {
    return this.flag || this.status?.state === 'starting';
  }

  private makeView(): StartPanelView {
    const starting = this.starting;
    const error = this.localError ?? (!starting ? (this.status?.error ?? null) : null);
    return { status: this.status, starting, error, canStart: !starting && this.status?.canStart !== false };
  }

  private changed(): void {
    this.view = this.makeView();
    if (this.view.starting !== this.wasStarting) {
      this.wasStarting = this.view.starting;
      if (!this.disposed) this.restartPolling();
    }
    for (const listener of [...this.listeners]) listener();
  }

  private restartPolling(): void {
    this.generation += 1;
    this.stopTimer();
    this.ask();
    if (this.starting) this.timer = setInterval(() => this.ask(), START_POLL_MS);
  }

  private stopTimer(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  private ask(): void {
    const generation = this.generation;
    const request = ++this.lastRequest;
    const current = () => !this.disposed && generation === this.generation && request > this.lastAccepted;
    this.shell.getStatus().then(
      (answer) => {
        if (!current()) return;
        this.lastAccepted = request;
        this.status = answer;
        if (this.errorFromPoll) {
          this.localError = null;
          this.errorFromPoll = false;
        }
        if (answer.state !== 'starting') this.flag = false;
        this.changed();
        if (answer.state === 'running') this.onRunning();
      },
      (error: unknown) => {
        if (!current()) return;
        this.lastAccepted = request;
        this.localError = errorText(error);
        this.errorFromPoll = true;
        this.changed();
      },
    );
  }
}
