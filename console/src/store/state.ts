import type {
  Approval,
  Automation,
  AutomationRun,
  Endpoint,
  FollowUp,
  Mailbox,
  Preset,
  Qualification,
  Roster,
  StopAllState,
  StreamEvent,
  Task,
  TaskDetail,
  UsageWindow,
  Workers,
} from '../records';
import type { AutomationNotice } from './merge';
import type { Outside } from '../shared/outside-text';

export type ConnectionStatus = 'connecting' | 'online' | 'offline';

/** The lists loaded on connecting whose answer may not fit the records without the store going offline. */
export type LoadName = 'tasks' | 'approvals' | 'windows' | 'endpoints' | 'repos' | 'qualifications' | 'killSwitch' | 'preset';

/** Keyed by task id or automation name; read entries with `entryOf`. */
export type IdMap<T> = Readonly<Record<string, T>>;

/** The page's live view of the Supervisor. Never changed in place: every change makes a new object. */
export interface StoreState {
  readonly status: ConnectionStatus;
  readonly error: Outside | null;
  readonly retryAt: number | null;
  readonly streaming: boolean;
  readonly tasks: readonly Task[];
  readonly approvals: readonly Approval[];
  readonly windows: readonly UsageWindow[];
  readonly parkedTasks: number;
  readonly endpoints: readonly Endpoint[];
  readonly repos: readonly string[];
  readonly qualifications: readonly Qualification[];
  readonly killSwitch: StopAllState | null;
  readonly workers: Workers | null;
  readonly preset: Preset | null;
  readonly roster: Roster | null;
  readonly spendVersion: number;
  readonly ticketsVersion: number;
  /** Counted up by every `extension.changed`: the extension lists read again. */
  readonly extensionsVersion: number;
  /** Counted up by every `guest.changed`: the guest list reads again. */
  readonly guestsVersion: number;
  readonly details: IdMap<TaskDetail>;
  readonly events: IdMap<readonly StreamEvent[]>;
  readonly followUps: IdMap<readonly FollowUp[]>;
  readonly automations: readonly Automation[] | null;
  readonly automationRuns: IdMap<readonly AutomationRun[]>;
  readonly mailboxes: readonly Mailbox[] | null;
  readonly automationNotices: readonly AutomationNotice[];
  /** Lists whose last answer did not fit the records, with the validation error; their previous data stays. */
  readonly loadProblems: Readonly<Partial<Record<LoadName, Error>>>;
}

export const initialState: StoreState = {
  status: 'connecting',
  error: null,
  retryAt: null,
  streaming: false,
  tasks: [],
  approvals: [],
  windows: [],
  parkedTasks: 0,
  endpoints: [],
  repos: [],
  qualifications: [],
  killSwitch: null,
  workers: null,
  preset: null,
  roster: null,
  spendVersion: 0,
  ticketsVersion: 0,
  extensionsVersion: 0,
  guestsVersion: 0,
  details: {},
  events: {},
  followUps: {},
  automations: null,
  automationRuns: {},
  mailboxes: null,
  automationNotices: [],
  loadProblems: {},
};

/** An entry of an id map; ids such as "constructor" never reach the object's prototype. */
export function entryOf<T>(map: IdMap<T>, key: string): T | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}

export function withEntry<T>(map: IdMap<T>, key: string, value: T): IdMap<T> {
  return { ...map, [key]: value };
}

export function withoutEntry<T>(map: IdMap<T>, key: string): IdMap<T> {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}
