import type { z } from 'zod';
import type { ApiClient } from '../api/client';
import { ApiError, EVENT_STREAM_ERROR } from '../api/failures';
import type { StreamHandle } from '../api/subscribe';
import { eventTaskId } from '../records/event-task';
import type { Approval, StreamEvent, Task, TaskDetail } from '../records';
import { mergeEvents, mergeQualification, RUN_HISTORY_KEPT, shareUnchanged } from './merge';
import { react, type ReactionContext } from './reactions';
import { entryOf, initialState, withEntry, withoutEntry, type LoadName, type StoreState } from './state';
import type { Outside } from '../shared/outside-text';

type ClientMethods = Omit<ApiClient, 'connection' | 'call'>;
type CoreMethod =
  | 'health'
  | 'subscribe'
  | 'listTasks'
  | 'listApprovals'
  | 'listWindows'
  | 'listEndpoints'
  | 'listRepos'
  | 'getTask'
  | 'listTaskEvents'
  | 'createTask'
  | 'decideApproval'
  | 'cancelTask';

/** Any object offering the client's methods; all but the core ones may be missing. */
export type StoreClient = Pick<ClientMethods, CoreMethod> & Partial<Omit<ClientMethods, CoreMethod>>;
type OptionalMethod = Exclude<keyof ClientMethods, CoreMethod>;
type Args<K extends keyof ClientMethods> = Parameters<ClientMethods[K]>;
type Answer<K extends keyof ClientMethods> = Awaited<ReturnType<ClientMethods[K]>>;

export interface StoreOptions {
  /** First retry delay, and the delay again after any success. */
  retryMs?: number;
  /** The retry delay doubles up to this. */
  maxRetryMs?: number;
  /** Interval of the health heartbeat while online. */
  heartbeatMs?: number;
  /** Quiet time of every debounced refresh. */
  debounceMs?: number;
  /** Shown when a request could not be made at all. */
  unreachableMessage?: string;
  /**
   * Asked before every connection attempt: why the Supervisor cannot answer now, or null when it
   * may. While it gives a reason the store stays offline and calls nothing of the API; when it
   * fails, the attempt goes ahead.
   */
  supervisorDown?: () => Promise<string | null>;
}

export type StoreListener = () => void;

/** Waiting events are merged into the state at most this often. */
export const MERGE_DELAY_MS = 16;
/** The stream is reopened after this many events so the server can let go of old buffers. */
export const EVENTS_PER_STREAM = 1000;
export const REPLAY_PAGE = 1000;
export const AUTOMATION_RUNS_PER_LOAD = RUN_HISTORY_KEPT;
export const SHIP_LIST_LIMIT = 30;

const noop = () => {};
type Timer = ReturnType<typeof setTimeout>;

/** An answer that came but does not fit the console's records: the Supervisor is up, this console cannot read it. */
// Told by shape rather than by class: the store starts before zod has loaded (api/checks.ts).
export function isMisfit(error: unknown): error is z.ZodError {
  return error instanceof Error && error.name === 'ZodError' && Array.isArray((error as { issues?: unknown }).issues);
}

/** Failures that mean the Supervisor cannot be reached, rather than that one request was refused. */
export function isOutage(error: unknown): boolean {
  return !(error instanceof ApiError) || error.status === 502 || error.status === 503;
}

/** The page's one source of live Supervisor state. */
export class PelkrowStore {
  private readonly api: StoreClient;
  private readonly options: Required<StoreOptions>;
  private state: StoreState = initialState;
  private readonly listeners = new Set<StoreListener>();

  private running = false;
  /** Raised by stop(): work begun before it no longer touches the state. */
  private epoch = 0;
  /** Raised by every connection attempt and by stop(): only the newest attempt's work counts. */
  private attempt = 0;
  private retryDelay: number;
  private retryTimer: Timer | null = null;
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private heartbeatPending: object | null = null;
  private heartbeatWatchdog: Timer | null = null;

  private stream: StreamHandle | null = null;
  private streamToken: object | null = null;
  private streamEvents = 0;
  private streamDelay: number;
  private streamTimer: Timer | null = null;
  private lastSeq = 0;

  private readonly waiting = new Map<string, StreamEvent[]>();
  private mergeTimer: Timer | null = null;
  private readonly debounceTimers = new Map<string, Timer>();
  private readonly artifacts = new Map<string, Promise<string>>();
  private readonly replayed = new Set<string>();

  constructor(api: StoreClient, options: StoreOptions = {}) {
    this.api = api;
    this.options = {
      retryMs: options.retryMs ?? 1000,
      maxRetryMs: options.maxRetryMs ?? 10000,
      heartbeatMs: options.heartbeatMs ?? 5000,
      debounceMs: options.debounceMs ?? 150,
      unreachableMessage: options.unreachableMessage ?? 'Cannot reach the Supervisor',
      supervisorDown: options.supervisorDown ?? (() => Promise.resolve(null)),
    };
    this.retryDelay = this.options.retryMs;
    this.streamDelay = this.options.retryMs;
  }

  // Core

  readonly getState = (): StoreState => this.state;

  readonly subscribe = (listener: StoreListener): (() => void) => {
    const entry: StoreListener = () => listener();
    this.listeners.add(entry);
    return () => {
      this.listeners.delete(entry);
    };
  };

  private update(patch: Partial<StoreState>): void {
    this.state = { ...this.state, ...patch };
    for (const listener of [...this.listeners]) listener();
  }

  get hasTickets(): boolean {
    return typeof this.api.listTickets === 'function';
  }

  start(): void {
    if (this.running) return;
    this.running = true;
    void this.connect();
  }

  stop(): void {
    this.running = false;
    this.epoch += 1;
    this.attempt += 1;
    this.clearRetryTimer();
    this.stopHeartbeat();
    this.clearStreamTimer();
    if (this.mergeTimer !== null) clearTimeout(this.mergeTimer);
    this.mergeTimer = null;
    for (const timer of this.debounceTimers.values()) clearTimeout(timer);
    this.debounceTimers.clear();
    this.closeStream();
  }

  retryNow(): void {
    this.clearRetryTimer();
    void this.connect();
  }

  // Connection

  private isCurrent(attempt: number): boolean {
    return this.running && attempt === this.attempt;
  }

  private async connect(): Promise<void> {
    if (!this.running) return;
    const attempt = ++this.attempt;
    try {
      const down = await this.options.supervisorDown().catch(() => null);
      if (down !== null) throw new Error(down);
      if (!this.isCurrent(attempt)) return;
      await this.refreshAll(attempt);
    } catch (error) {
      if (this.isCurrent(attempt)) this.goOffline(error);
      return;
    }
    if (!this.isCurrent(attempt)) return;
    this.clearRetryTimer();
    this.retryDelay = this.options.retryMs;
    this.streamDelay = this.options.retryMs;
    this.update({ status: 'online', error: null, retryAt: null });
    this.openStream();
    this.startHeartbeat();
  }

  private async refreshAll(attempt: number): Promise<void> {
    const api = this.api;
    // A list that does not fit the records is noted as a load problem and keeps what was held;
    // the rest loads, and the store still goes online.
    const problems: Partial<Record<LoadName, Error>> = {};
    const fit = <T>(name: LoadName, load: Promise<T>): Promise<T | undefined> =>
      load.catch((error: unknown) => {
        if (!isMisfit(error)) throw error;
        problems[name] = error;
        return undefined;
      });
    const [tasks, approvals, windows, endpoints, repos, qualifications, killSwitch, workers, preset, roster] =
      await Promise.all([
        fit('tasks', api.listTasks()),
        fit('approvals', api.listApprovals()),
        fit('windows', api.listWindows()),
        fit('endpoints', api.listEndpoints()),
        fit('repos', api.listRepos()),
        fit('qualifications', api.listQualifications ? api.listQualifications().then((answer) => answer.qualifications) : Promise.resolve([])),
        fit('killSwitch', api.getKillSwitch ? api.getKillSwitch() : Promise.resolve(null)),
        // A slot list the console cannot read hides the pool controls; the rest of the console stays usable.
        api.listWorkers ? api.listWorkers().catch(() => null) : null,
        fit('preset', api.getPreset ? api.getPreset().then((answer) => answer.preset ?? null) : Promise.resolve(null)),
        // Named workers are an extra; a roster file the Supervisor cannot read must not keep the console offline.
        api.listRoster ? api.listRoster().catch(() => null) : null,
      ]);
    if (!this.isCurrent(attempt)) return;
    this.update({
      ...(tasks && { tasks: shareUnchanged(this.state.tasks, tasks.tasks) }),
      ...(approvals && { approvals: shareUnchanged(this.state.approvals, approvals.approvals) }),
      ...(windows && { windows: windows.windows, parkedTasks: windows.parkedTasks }),
      ...(endpoints && { endpoints: endpoints.endpoints }),
      ...(repos && { repos: repos.repos.map((repo) => repo.name) }),
      ...(qualifications && { qualifications }),
      ...(killSwitch !== undefined && { killSwitch }),
      ...(preset !== undefined && { preset }),
      workers,
      roster,
      loadProblems: problems,
      spendVersion: this.state.spendVersion + 1,
    });
    // One opened task that has since vanished, or whose detail does not fit, must not keep the
    // console offline; only an outage fails.
    await Promise.all(
      Object.keys(this.state.details).map((id) =>
        this.loadTask(id).catch((error: unknown) => {
          if (isOutage(error) && !isMisfit(error)) throw error;
        }),
      ),
    );
    if (!this.isCurrent(attempt)) return;
    const { automations, mailboxes, automationRuns } = this.state;
    if (automations !== null) this.loadAutomations().catch(noop);
    if (mailboxes !== null) this.loadMailboxes().catch(noop);
    for (const name of Object.keys(automationRuns)) this.loadAutomationRuns(name).catch(noop);
  }

  private errorText(error: unknown): Outside {
    if (error instanceof ApiError) return error.message;
    if (error instanceof TypeError) return this.options.unreachableMessage;
    if (error instanceof Error) return error.message;
    return String(error);
  }

  private goOffline(error: unknown): void {
    this.stopHeartbeat();
    this.clearStreamTimer();
    this.closeStream();
    if (!this.running) return;
    const wait = this.retryDelay;
    this.retryDelay = Math.min(wait * 2, this.options.maxRetryMs);
    this.update({ status: 'offline', error: this.errorText(error), retryAt: Date.now() + wait });
    this.clearRetryTimer();
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      void this.connect();
    }, wait);
  }

  private clearRetryTimer(): void {
    if (this.retryTimer !== null) clearTimeout(this.retryTimer);
    this.retryTimer = null;
  }

  // Heartbeat

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeatTimer = setInterval(() => this.heartbeat(), this.options.heartbeatMs);
  }

  private stopHeartbeat(): void {
    if (this.heartbeatTimer !== null) clearInterval(this.heartbeatTimer);
    if (this.heartbeatWatchdog !== null) clearTimeout(this.heartbeatWatchdog);
    this.heartbeatTimer = null;
    this.heartbeatWatchdog = null;
    this.heartbeatPending = null;
  }

  /** One health check; a hung one counts as an outage after two intervals, and never two at once. */
  private heartbeat(): void {
    if (!this.running || this.heartbeatPending !== null) return;
    const attempt = this.attempt;
    const beat = {};
    this.heartbeatPending = beat;
    const settle = (): boolean => {
      if (this.heartbeatPending !== beat) return false;
      this.heartbeatPending = null;
      if (this.heartbeatWatchdog !== null) clearTimeout(this.heartbeatWatchdog);
      this.heartbeatWatchdog = null;
      return this.isCurrent(attempt);
    };
    this.heartbeatWatchdog = setTimeout(() => {
      if (settle()) this.goOffline(new TypeError('The health check did not answer'));
    }, 2 * this.options.heartbeatMs);
    let health: Promise<unknown>;
    try {
      health = this.api.health();
    } catch (error) {
      health = Promise.reject(error);
    }
    health.then(
      () => {
        if (settle() && this.stream === null) this.reopenStreamLater();
      },
      (error: unknown) => {
        if (settle() && isOutage(error)) this.goOffline(error);
      },
    );
  }

  // Event stream

  private openStream(): void {
    this.closeStream();
    this.clearStreamTimer();
    this.streamEvents = 0;
    const token = {};
    this.streamToken = token;
    try {
      this.stream = this.api.subscribe({
        since: this.lastSeq,
        onOpen: () => {
          if (this.streamToken === token) this.update({ streaming: true });
        },
        onEvent: (event) => {
          if (this.streamToken === token) this.take(event);
        },
        onError: (error) => {
          if (this.streamToken !== token || error.message !== EVENT_STREAM_ERROR) return;
          this.closeStream();
          this.heartbeat();
        },
      });
    } catch {
      this.streamToken = null;
      this.reopenStreamLater();
    }
  }

  private closeStream(): void {
    const handle = this.stream;
    this.stream = null;
    this.streamToken = null;
    handle?.close();
    if (this.state.streaming) this.update({ streaming: false });
  }

  /** Reopens a failed stream with the same back-off as the connection, so a stream that keeps failing cannot spin. */
  private reopenStreamLater(): void {
    if (this.streamTimer !== null || !this.running) return;
    const wait = this.streamDelay;
    this.streamDelay = Math.min(wait * 2, this.options.maxRetryMs);
    this.streamTimer = setTimeout(() => {
      this.streamTimer = null;
      if (this.running && this.stream === null && this.state.status === 'online') this.openStream();
    }, wait);
  }

  private clearStreamTimer(): void {
    if (this.streamTimer !== null) clearTimeout(this.streamTimer);
    this.streamTimer = null;
  }

  private take(event: StreamEvent): void {
    if (event.seq <= this.lastSeq) return;
    this.lastSeq = event.seq;
    this.streamDelay = this.options.retryMs;
    const taskId = eventTaskId(event);
    if (taskId !== undefined) {
      const list = this.waiting.get(taskId);
      if (list === undefined) this.waiting.set(taskId, [event]);
      else list.push(event);
      this.scheduleMerge();
    }
    try {
      react(this.reactions, event);
    } finally {
      this.streamEvents += 1;
      if (this.streamEvents >= EVENTS_PER_STREAM) this.openStream();
    }
  }

  private scheduleMerge(): void {
    if (this.mergeTimer !== null) return;
    this.mergeTimer = setTimeout(() => this.flushMerge(), MERGE_DELAY_MS);
  }

  private flushMerge(): void {
    this.mergeTimer = null;
    if (this.waiting.size === 0) return;
    const events = { ...this.state.events };
    for (const [taskId, incoming] of this.waiting) {
      events[taskId] = mergeEvents(entryOf(this.state.events, taskId) ?? [], incoming);
    }
    this.waiting.clear();
    this.update({ events });
  }

  private readonly reactions: ReactionContext = {
    getState: () => this.state,
    update: (patch) => this.update(patch),
    debounce: (key, work) => this.debounce(key, work),
    refreshDetailSoon: (taskId) => this.refreshDetailSoon(taskId),
    refreshTasks: () => this.refreshTasks(),
    refreshApprovals: () => this.refreshApprovals(),
    refreshWorkers: () => this.refreshWorkers(),
    refreshWindows: () => this.refreshWindows(),
    loadAutomations: () => this.loadAutomations(),
  };

  private debounce(key: string, work: () => Promise<unknown>): void {
    const pending = this.debounceTimers.get(key);
    if (pending !== undefined) clearTimeout(pending);
    this.debounceTimers.set(
      key,
      setTimeout(() => {
        this.debounceTimers.delete(key);
        work().catch(noop);
      }, this.options.debounceMs),
    );
  }

  private refreshDetailSoon(taskId: string | undefined): void {
    if (taskId === undefined || entryOf(this.state.details, taskId) === undefined) return;
    this.debounce(`task:${taskId}`, () => this.loadTask(taskId));
  }

  // Tasks and their history

  /** Loads a task's detail and, the first time, its event history; rejects when the detail fails. */
  async loadTask(id: string): Promise<void> {
    const epoch = this.epoch;
    const replay = this.replayed.has(id) ? null : this.replay(id, epoch);
    const detail: TaskDetail = await this.api.getTask(id);
    if (epoch === this.epoch) this.update({ details: withEntry(this.state.details, id, detail) });
    if (replay !== null) await replay;
  }

  /** Reads a task's whole event history page by page; never rejects, and a failure is retried next time. */
  private async replay(id: string, epoch: number): Promise<void> {
    this.replayed.add(id);
    try {
      const history: StreamEvent[] = [];
      let since = 0;
      for (;;) {
        const { events } = await this.api.listTaskEvents(id, { since, limit: REPLAY_PAGE });
        for (const event of events) history.push(event);
        if (events.length < REPLAY_PAGE) break;
        const next = events[events.length - 1]!.seq;
        // A full page that does not move forward would ask for itself forever.
        if (next <= since) break;
        since = next;
      }
      if (epoch !== this.epoch) {
        this.replayed.delete(id);
        return;
      }
      const current = entryOf(this.state.events, id) ?? [];
      this.update({ events: withEntry(this.state.events, id, mergeEvents(current, history)) });
    } catch {
      this.replayed.delete(id);
    }
  }

  /** An artifact's text, fetched once and shared; a failure is forgotten so the next call asks again. */
  artifactContent(id: string): Promise<string> {
    const cached = this.artifacts.get(id);
    if (cached !== undefined) return cached;
    const pending = (async () => this.need('artifactContent')(id))();
    this.artifacts.set(id, pending);
    pending.catch(() => {
      if (this.artifacts.get(id) === pending) this.artifacts.delete(id);
    });
    return pending;
  }

  // Refreshes

  private applyIfLive(epoch: number, patch: Partial<StoreState>): void {
    if (epoch === this.epoch) this.update(patch);
  }

  /** A list's load that also keeps its load problem current: a fitting answer clears it, a misfit notes it. */
  private async watched<T>(name: LoadName, epoch: number, load: Promise<T>): Promise<T> {
    try {
      const answer = await load;
      if (epoch === this.epoch && entryOf(this.state.loadProblems, name) !== undefined) {
        this.update({ loadProblems: withoutEntry(this.state.loadProblems, name) });
      }
      return answer;
    } catch (error) {
      if (epoch === this.epoch && isMisfit(error)) this.update({ loadProblems: withEntry<Error>(this.state.loadProblems, name, error) });
      throw error;
    }
  }

  async refreshTasks(): Promise<void> {
    const epoch = this.epoch;
    const { tasks } = await this.watched('tasks', epoch, this.api.listTasks());
    this.applyIfLive(epoch, { tasks: shareUnchanged(this.state.tasks, tasks) });
  }

  async refreshApprovals(): Promise<void> {
    const epoch = this.epoch;
    const { approvals } = await this.watched('approvals', epoch, this.api.listApprovals());
    this.applyIfLive(epoch, { approvals: shareUnchanged(this.state.approvals, approvals) });
  }

  async refreshWorkers(): Promise<void> {
    if (!this.api.listWorkers) return;
    const epoch = this.epoch;
    const workers = await this.api.listWorkers();
    this.applyIfLive(epoch, { workers });
  }

  async refreshWindows(): Promise<void> {
    const epoch = this.epoch;
    const { windows, parkedTasks } = await this.watched('windows', epoch, this.api.listWindows());
    this.applyIfLive(epoch, { windows, parkedTasks });
  }

  async refreshEndpoints(): Promise<void> {
    const epoch = this.epoch;
    const [{ endpoints }, qualifications] = await Promise.all([
      this.watched('endpoints', epoch, this.api.listEndpoints()),
      this.api.listQualifications ? this.api.listQualifications().then((answer) => answer.qualifications) : undefined,
    ]);
    this.applyIfLive(epoch, qualifications === undefined ? { endpoints } : { endpoints, qualifications });
  }

  // Actions

  /** The client's method bound to it, or an error naming what this client cannot do. */
  private need<K extends OptionalMethod | CoreMethod>(name: K): NonNullable<StoreClient[K]> {
    const method = this.api[name];
    if (typeof method !== 'function') throw new Error(`This client cannot call ${name}`);
    return (method as (...args: unknown[]) => unknown).bind(this.api) as NonNullable<StoreClient[K]>;
  }

  private addTask(task: Task): void {
    if (this.state.tasks.some((entry) => entry.id === task.id)) return;
    this.update({ tasks: [task, ...this.state.tasks] });
  }

  private replaceTask(task: Task, patch: Partial<StoreState> = {}): void {
    this.update({ ...patch, tasks: this.state.tasks.map((entry) => (entry.id === task.id ? task : entry)) });
  }

  private isOpened(id: string): boolean {
    return entryOf(this.state.details, id) !== undefined;
  }

  async createTask(body: Args<'createTask'>[0]): Promise<Task> {
    const task = await this.api.createTask(body);
    this.addTask(task);
    return task;
  }

  async fixFinding(id: string, index: number): Promise<Task> {
    const task = await this.need('fixFinding')(id, index);
    this.addTask(task);
    return task;
  }

  async cancelTask(id: string): Promise<void> {
    const task = await this.api.cancelTask(id);
    this.replaceTask(task);
  }

  private async controlTask(method: 'pauseTask' | 'stopTask' | 'resumeTask', id: string): Promise<Task> {
    const task = await this.need(method)(id);
    this.replaceTask(task);
    if (this.isOpened(id)) this.loadTask(id).catch(noop);
    return task;
  }

  pauseTask(id: string): Promise<Task> {
    return this.controlTask('pauseTask', id);
  }

  stopTask(id: string): Promise<Task> {
    return this.controlTask('stopTask', id);
  }

  resumeTask(id: string): Promise<Task> {
    return this.controlTask('resumeTask', id);
  }

  async answer(id: string, text: string): Promise<Task> {
    const task = await this.need('answerTask')(id, text);
    this.replaceTask(task);
    await Promise.all([this.refreshApprovals().catch(noop), this.loadTask(id).catch(noop)]);
    return task;
  }

  /** Decides an approval; one that stands alone (a ticket reply's, say) may carry no task. */
  async decide(
    approval: { id: string; taskId: string | null },
    decision: Args<'decideApproval'>[1],
  ): Promise<Approval> {
    const decided = await this.api.decideApproval(approval.id, decision);
    this.update({ approvals: this.state.approvals.map((entry) => (entry.id === decided.id ? decided : entry)) });
    if (approval.taskId !== null && approval.taskId !== '') await this.loadTask(approval.taskId).catch(noop);
    return decided;
  }

  async raiseBudget(id: string, addUsd: number): Promise<Task> {
    const task = await this.need('raiseTaskBudget')(id, addUsd);
    this.replaceTask(task, { spendVersion: this.state.spendVersion + 1 });
    if (this.isOpened(id)) await this.loadTask(id).catch(noop);
    return task;
  }

  steer(id: string, message: string, options: { when?: 'now' | 'after' } = {}): Promise<Answer<'steerTask'>> {
    return (async () =>
      this.need('steerTask')(id, message, options.when === undefined ? {} : { when: options.when }))();
  }

  async cancelFollowUp(id: string, followUpId: string): Promise<Answer<'cancelFollowUp'>['followUps']> {
    const { followUps } = await this.need('cancelFollowUp')(id, followUpId);
    this.update({ followUps: withEntry(this.state.followUps, id, followUps) });
    return followUps;
  }

  async engageKillSwitch(): Promise<Answer<'engageKillSwitch'>> {
    const killSwitch = await this.need('engageKillSwitch')();
    this.update({ killSwitch });
    return killSwitch;
  }

  async releaseKillSwitch(): Promise<Answer<'releaseKillSwitch'>> {
    const killSwitch = await this.need('releaseKillSwitch')();
    this.update({ killSwitch });
    return killSwitch;
  }

  async pauseWorkers(slot?: number): Promise<Answer<'pauseWorkers'>> {
    const workers = await this.need('pauseWorkers')(slot);
    this.update({ workers });
    return workers;
  }

  async resumeWorkers(slot?: number): Promise<Answer<'resumeWorkers'>> {
    const workers = await this.need('resumeWorkers')(slot);
    this.update({ workers });
    return workers;
  }

  private async controlNamedWorker(
    method: 'pauseNamedWorker' | 'resumeNamedWorker',
    worker: string,
  ): Promise<Answer<'pauseNamedWorker'>> {
    const named = await this.need(method)(worker);
    const roster = this.state.roster;
    if (roster !== null) {
      this.update({ roster: { ...roster, workers: roster.workers.map((entry) => (entry.id === named.id ? named : entry)) } });
    }
    return named;
  }

  pauseNamedWorker(worker: string): Promise<Answer<'pauseNamedWorker'>> {
    return this.controlNamedWorker('pauseNamedWorker', worker);
  }

  resumeNamedWorker(worker: string): Promise<Answer<'resumeNamedWorker'>> {
    return this.controlNamedWorker('resumeNamedWorker', worker);
  }

  async setPreset(preset: Args<'setPreset'>[0]): Promise<Answer<'setPreset'>['preset']> {
    const answer = await this.need('setPreset')(preset);
    this.update({ preset: answer.preset });
    return answer.preset;
  }

  async qualify(ref: string): Promise<Answer<'qualifyModel'>> {
    const qualification = await this.need('qualifyModel')(ref);
    if (!this.state.qualifications.some((entry) => entry.id === qualification.id)) {
      this.update({ qualifications: mergeQualification(this.state.qualifications, qualification) });
    }
    return qualification;
  }

  async loadAutomations(): Promise<Answer<'listAutomations'>['automations'] | null> {
    if (!this.api.listAutomations) return null;
    const epoch = this.epoch;
    const { automations } = await this.api.listAutomations();
    this.applyIfLive(epoch, { automations });
    return automations;
  }

  async loadMailboxes(): Promise<Answer<'listMailboxes'>['mailboxes'] | null> {
    if (!this.api.listMailboxes) return null;
    const epoch = this.epoch;
    const { mailboxes } = await this.api.listMailboxes();
    this.applyIfLive(epoch, { mailboxes });
    return mailboxes;
  }

  async loadAutomationRuns(name: string): Promise<Answer<'listAutomationRuns'>['runs']> {
    const epoch = this.epoch;
    const { runs } = await this.need('listAutomationRuns')({
      automation: name,
      all: true,
      limit: AUTOMATION_RUNS_PER_LOAD,
    });
    this.applyIfLive(epoch, { automationRuns: withEntry(this.state.automationRuns, name, runs) });
    return runs;
  }

  private async controlAutomation(
    method: 'pauseAutomation' | 'resumeAutomation',
    name: string,
  ): Promise<Answer<'pauseAutomation'>> {
    const automation = await this.need(method)(name);
    const list = this.state.automations;
    if (list !== null) {
      const known = list.some((entry) => entry.name === automation.name);
      this.update({
        automations: known
          ? list.map((entry) => (entry.name === automation.name ? automation : entry))
          : [...list, automation],
      });
    }
    return automation;
  }

  pauseAutomation(name: string): Promise<Answer<'pauseAutomation'>> {
    return this.controlAutomation('pauseAutomation', name);
  }

  resumeAutomation(name: string): Promise<Answer<'resumeAutomation'>> {
    return this.controlAutomation('resumeAutomation', name);
  }

  async testAutomation(name: string, body: Args<'testAutomation'>[1]): Promise<Answer<'testAutomation'>['results']> {
    const { results } = await this.need('testAutomation')(name, body);
    return results;
  }

  async ship(): Promise<{
    builds: Answer<'listBuilds'>['builds'];
    deployments: Answer<'listDeployments'>['deployments'];
    environments: Answer<'listEnvironments'>['environments'];
  }> {
    const [builds, deployments, environments] = await Promise.all([
      this.need('listBuilds')({ limit: SHIP_LIST_LIMIT }),
      this.need('listDeployments')({ limit: SHIP_LIST_LIMIT }),
      this.need('listEnvironments')(),
    ]);
    return { builds: builds.builds, deployments: deployments.deployments, environments: environments.environments };
  }

  private pass<K extends OptionalMethod>(name: K, ...args: Args<K>): Promise<Answer<K>> {
    const call = async (): Promise<Answer<K>> => (this.need(name) as (...a: Args<K>) => Promise<Answer<K>>)(...args);
    return call();
  }

  usage(days?: number) { return this.pass('getUsage', days); }
  taskLedger(id: string) { return this.pass('getTaskLedger', id); }
  roles() { return this.pass('listRoles'); }
  settings() { return this.pass('getSettings'); }
  saveSettings(body: Args<'saveSettings'>[0]) { return this.pass('saveSettings', body); }
  claude() { return this.pass('getClaude'); }
  claudeLogin() { return this.pass('claudeStatus'); }
  repoFiles(name: string) { return this.pass('listRepoFiles', name); }
  repoFile(name: string, path: string) { return this.pass('readRepoFile', name, { path }); }
  playbooks(repo?: string) { return this.pass('listPlaybooks', repo); }
  saveKnowledge(body: Args<'addKnowledge'>[0]) { return this.pass('addKnowledge', body); }

  listTickets(...args: Args<'listTickets'>) { return this.pass('listTickets', ...args); }
  getTicket(...args: Args<'getTicket'>) { return this.pass('getTicket', ...args); }
  createTicket(...args: Args<'createTicket'>) { return this.pass('createTicket', ...args); }
  updateTicket(...args: Args<'updateTicket'>) { return this.pass('updateTicket', ...args); }
  draftTicketReply(...args: Args<'draftTicketReply'>) { return this.pass('draftTicketReply', ...args); }
  editTicketReply(...args: Args<'editTicketReply'>) { return this.pass('editTicketReply', ...args); }
  escalateTicket(...args: Args<'escalateTicket'>) { return this.pass('escalateTicket', ...args); }
  getTicketReply(...args: Args<'getTicketReply'>) { return this.pass('getTicketReply', ...args); }
  addTicketNote(id: string, text: string) { return this.pass('addTicketNote', id, { text }); }
}
