// The user's work: text typed but not yet sent, and actions sent but not yet answered. It
// belongs to what it is about (a task's field, a review's line, a form's field), not to the view
// that shows it, so it outlives a tab switch, another task, a route change and the offline panel.
// One is kept per store, so every view of the same thing sees the same draft and the same busy
// state, and a second press anywhere sends nothing.

import type { Outside } from '../shared/outside-text';
import { failureText } from '../shared/failure-text';

export interface WorkAction {
  busy: boolean;
  /** The last run's failure (the Supervisor's own words), kept until the next run or until a view dismisses it. */
  error: Outside | null;
}

export interface WorkFailure {
  /** Raised with every failure, so the same text failing twice is shown twice. */
  seq: number;
  key: string;
  /** What the action was, in the user's words ("Pause", "Remove Ada"), for a notice away from its view; it may name outside things. */
  label: Outside;
  error: Outside;
}

export interface RunOptions<T> {
  /** Called with the answer, whether or not a view of the key is still shown. */
  done?: (answer: T) => void;
  /** Called with the failure's text, whether or not a view of the key is still shown. */
  failed?: (error: Outside) => void;
  /** Names the action in a notice when it fails while no view of it is shown. */
  label?: string;
}

const IDLE: WorkAction = { busy: false, error: null };

/** Drafts and actions in flight, keyed by what they are about. */
export class UserWork {
  private readonly drafts = new Map<string, unknown>();
  private readonly actions = new Map<string, WorkAction>();
  private readonly watchers = new Map<string, number>();
  private unseen: readonly WorkFailure[] = [];
  private seq = 0;
  private readonly listeners = new Set<() => void>();

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }

  hasDraft(key: string): boolean {
    return this.drafts.has(key);
  }

  draft<T>(key: string, initial: T): T {
    return this.drafts.has(key) ? (this.drafts.get(key) as T) : initial;
  }

  setDraft<T>(key: string, value: T): void {
    if (this.drafts.get(key) === value && this.drafts.has(key)) return;
    this.drafts.set(key, value);
    this.changed();
  }

  /**
   * Forgets a draft. With `sent`, only while the draft still holds what was sent: text typed
   * while the send was in flight is kept.
   */
  clearDraft<T>(key: string, sent?: T): void {
    if (!this.drafts.has(key)) return;
    if (arguments.length > 1 && !Object.is(this.drafts.get(key), sent)) return;
    this.drafts.delete(key);
    this.changed();
  }

  /** Forgets every draft whose key starts with the prefix (a form that closed for good). */
  clearDrafts(prefix: string): void {
    let any = false;
    for (const key of [...this.drafts.keys()]) {
      if (key.startsWith(prefix)) {
        this.drafts.delete(key);
        any = true;
      }
    }
    if (any) this.changed();
  }

  action(key: string): WorkAction {
    return this.actions.get(key) ?? IDLE;
  }

  isBusy(key: string): boolean {
    return this.action(key).busy;
  }

  private setAction(key: string, next: WorkAction): void {
    if (!next.busy && next.error === null) this.actions.delete(key);
    else this.actions.set(key, next);
    this.changed();
  }

  /**
   * Runs the work under the key unless work under it is already running. Returns whether it
   * started: a second press, from this view or any other, sends nothing.
   */
  run<T>(key: string, work: () => Promise<T>, options: RunOptions<T> = {}): boolean {
    if (this.isBusy(key)) return false;
    this.setAction(key, { busy: true, error: null });
    let pending: Promise<T>;
    try {
      pending = work();
    } catch (caught) {
      pending = Promise.reject(caught);
    }
    pending.then(
      (answer) => {
        this.setAction(key, IDLE);
        options.done?.(answer);
      },
      (failure: unknown) => {
        const error = failureText(failure);
        this.setAction(key, { busy: false, error });
        if (!this.isWatched(key)) this.raise({ key, label: options.label ?? '', error });
        options.failed?.(error);
      },
    );
    return true;
  }

  setError(key: string, error: Outside | null): void {
    const current = this.action(key);
    if (current.error === error) return;
    this.setAction(key, { ...current, error });
  }

  /** A view that shows the key's outcome is on screen (counted: two views may show one key). */
  watch(key: string): () => void {
    this.watchers.set(key, (this.watchers.get(key) ?? 0) + 1);
    // The view shows the failure itself from now on.
    const left = this.unseen.filter((entry) => entry.key !== key);
    if (left.length !== this.unseen.length) {
      this.unseen = left;
      this.changed();
    }
    return () => {
      const left = (this.watchers.get(key) ?? 1) - 1;
      if (left <= 0) this.watchers.delete(key);
      else this.watchers.set(key, left);
    };
  }

  isWatched(key: string): boolean {
    return (this.watchers.get(key) ?? 0) > 0;
  }

  private raise(failure: Omit<WorkFailure, 'seq'>): void {
    this.seq += 1;
    this.unseen = [...this.unseen, { ...failure, seq: this.seq }];
    this.changed();
  }

  /** Failures that ended while no view of theirs was shown, oldest first. */
  unseenFailures(): readonly WorkFailure[] {
    return this.unseen;
  }

  dismissFailure(seq: number): void {
    const left = this.unseen.filter((entry) => entry.seq !== seq);
    if (left.length === this.unseen.length) return;
    this.unseen = left;
    this.changed();
  }
}

const works = new WeakMap<object, UserWork>();

/** The user's work kept for this store (made on first use). */
export function userWorkOf(store: object): UserWork {
  let work = works.get(store);
  if (work === undefined) {
    work = new UserWork();
    works.set(store, work);
  }
  return work;
}

/** Builds a key from its parts; a part cannot run into the next. */
export function workKey(...parts: readonly (string | number)[]): string {
  return parts.map((part) => String(part).replaceAll('\\', '\\\\').replaceAll('/', '\\/')).join('/');
}
