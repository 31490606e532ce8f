import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { ReactNode } from 'react';
import type { Automation, AutomationRun, Mailbox, Task } from '../records';
import { entryOf, type StoreState } from './state';
import type { PelkrowStore } from './store';
import { failureText } from '../shared/failure-text';
import type { Outside } from '../shared/outside-text';

const StoreContext = createContext<PelkrowStore | null>(null);

export function StoreProvider({ store, children }: { store: PelkrowStore; children?: ReactNode }) {
  return <StoreContext.Provider value={store}>{children}</StoreContext.Provider>;
}

export function usePelkrowStore(): PelkrowStore {
  const store = useContext(StoreContext);
  if (store === null) throw new Error('usePelkrowStore must be used inside <StoreProvider>');
  return store;
}

/**
 * A slice of the state; the view re-renders when the slice changes identity. The selector must
 * return a member of the state or a primitive, never a new object on every call.
 */
export function useStoreSelector<T>(selector: (state: StoreState) => T): T {
  const store = usePelkrowStore();
  const read = () => selector(store.getState());
  return useSyncExternalStore(store.subscribe, read, read);
}

// One index per task list, shared by every row that looks its task up: thousands of rows do not
// each search the list again when it changes.
const taskIndexes = new WeakMap<readonly Task[], Map<string, Task>>();

function listedTask(tasks: readonly Task[], taskId: string): Task | undefined {
  if (tasks.length < 64) return tasks.find((entry) => entry.id === taskId);
  let index = taskIndexes.get(tasks);
  if (index === undefined) {
    index = new Map();
    // The first of equal ids wins, as a search from the front would find it.
    for (let i = tasks.length - 1; i >= 0; i--) index.set(tasks[i]!.id, tasks[i]!);
    taskIndexes.set(tasks, index);
  }
  return index.get(taskId);
}

/**
 * The listed task with this id, or undefined. The list is searched again only when it changes,
 * not on every change of the state (an event stream changes it every few milliseconds).
 */
export function useListedTask(taskId: string | null): Task | undefined {
  const select = useMemo(() => {
    let seen: readonly Task[] | null = null;
    let found: Task | undefined;
    return (state: StoreState) => {
      if (state.tasks !== seen) {
        seen = state.tasks;
        found = taskId === null ? undefined : listedTask(state.tasks, taskId);
      }
      return found;
    };
  }, [taskId]);
  return useStoreSelector(select);
}

export type ArtifactLoad =
  | { status: 'loading' }
  | { status: 'ready'; content: string }
  | { status: 'error'; error: Outside };

const LOADING: ArtifactLoad = { status: 'loading' };

/** The text of each artifact, loaded through the store's shared cache. */
export function useArtifactContents(ids: readonly string[]): Readonly<Record<string, ArtifactLoad>> {
  const store = usePelkrowStore();
  const key = ids.join('\n');
  const [loaded, setLoaded] = useState<{ key: string; entries: Record<string, ArtifactLoad> }>({ key, entries: {} });
  useEffect(() => {
    let live = true;
    const wanted = key === '' ? [] : key.split('\n');
    setLoaded({ key, entries: {} });
    for (const id of wanted) {
      const settle = (entry: ArtifactLoad) => {
        if (live) setLoaded((prev) => (prev.key === key ? { key, entries: { ...prev.entries, [id]: entry } } : prev));
      };
      store.artifactContent(id).then(
        (content) => settle({ status: 'ready', content }),
        (error: unknown) => settle({ status: 'error', error: failureText(error) }),
      );
    }
    return () => {
      live = false;
    };
  }, [store, key]);
  return useMemo(() => {
    const result: Record<string, ArtifactLoad> = {};
    for (const id of key === '' ? [] : key.split('\n')) {
      result[id] = (loaded.key === key ? entryOf(loaded.entries, id) : undefined) ?? LOADING;
    }
    return result;
  }, [key, loaded]);
}

export function useArtifactContent(id: string): ArtifactLoad {
  const contents = useArtifactContents(useMemo(() => [id], [id]));
  return contents[id] ?? LOADING;
}

export interface StoreTask {
  error: Outside | null;
  loading: boolean;
  reload: () => void;
}

export interface StoreData<T> extends StoreTask {
  data: T | undefined;
}

/** Loads data whenever the key changes or reload() is called; a failure keeps the last success. */
export function useStoreData<T>(key: string | null, load: (store: PelkrowStore) => Promise<T>): StoreData<T> {
  const store = usePelkrowStore();
  const loadRef = useRef(load);
  useEffect(() => {
    loadRef.current = load;
  });
  const [round, setRound] = useState(0);
  const [outcome, setOutcome] = useState<{ token: string | null; error: Outside | null; data: T | undefined }>({
    token: null,
    error: null,
    data: undefined,
  });
  const token = key === null ? null : `${round}\n${key}`;
  useEffect(() => {
    if (token === null) return;
    let live = true;
    loadRef.current(store).then(
      (data) => {
        if (live) setOutcome({ token, error: null, data });
      },
      (error: unknown) => {
        if (live) setOutcome((prev) => ({ token, error: failureText(error), data: prev.data }));
      },
    );
    return () => {
      live = false;
    };
  }, [store, token]);
  const reload = useCallback(() => setRound((value) => value + 1), []);
  return { data: outcome.data, error: outcome.error, loading: token !== null && outcome.token !== token, reload };
}

/** Runs work on the store whenever the key changes or reload() is called. */
export function useStoreTask(run: (store: PelkrowStore) => Promise<unknown>, key: string | null): StoreTask {
  const { error, loading, reload } = useStoreData(key, run);
  return { error, loading, reload };
}

const NO_RUNS: readonly AutomationRun[] = [];

export function useAutomations(options: { pollMs?: number } = {}): {
  automations: readonly Automation[] | null;
  mailboxes: readonly Mailbox[] | null;
  loading: boolean;
  error: Outside | null;
  reload: () => void;
} {
  const pollMs = options.pollMs ?? 30000;
  const store = usePelkrowStore();
  const automations = useStoreSelector((state) => state.automations);
  const mailboxes = useStoreSelector((state) => state.mailboxes);
  const task = useStoreTask(
    (current) => Promise.all([current.loadAutomations(), current.loadMailboxes()]),
    'automations',
  );
  useEffect(() => {
    const timer = setInterval(() => {
      store.loadMailboxes().catch(() => {});
    }, pollMs);
    return () => clearInterval(timer);
  }, [store, pollMs]);
  return { automations, mailboxes, loading: automations === null && task.loading, error: task.error, reload: task.reload };
}

export function useAutomationRuns(name: string): {
  runs: readonly AutomationRun[];
  loading: boolean;
  error: Outside | null;
  reload: () => void;
} {
  const runs = useStoreSelector((state) => entryOf(state.automationRuns, name));
  const task = useStoreTask((store) => store.loadAutomationRuns(name), name);
  return { runs: runs ?? NO_RUNS, loading: runs === undefined && task.loading, error: task.error, reload: task.reload };
}

/** The current time in milliseconds, renewed every interval. */
export function useNow(interval = 1000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), interval);
    return () => clearInterval(timer);
  }, [interval]);
  return now;
}
