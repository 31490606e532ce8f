// The worker pool's words and the "Last hour" lanes: which step ran where, and when the
// agents waited for the user.
import type { Approval, Endpoint, Roster, Step, Task, WorkerSlot, Workers } from '../../records';
import { modelClass } from '../../frame/model-class';
import { timeOf } from '../../store';
import { stepStage } from '../conversation/model';
import type { LaneKind } from './stage-labels';
import type { Outside } from '../../shared';

export interface WorkerSlotView {
  name: string;
  /** Holds the running task's title. */
  status: Outside;
  tone: 'warning' | 'success' | 'neutral';
  action: 'pause' | 'resume';
  actionLabel: string;
}

export function workerSlotView(slot: WorkerSlot, title: string | null): WorkerSlotView {
  const name = `Worker ${slot.slot}`;
  const task = slot.taskId === null ? null : (title ?? slot.taskId);
  let status: string;
  if (slot.paused) status = task !== null ? `Paused: finishing “${task}”, then nothing new` : 'Paused: starts nothing new';
  else status = task !== null ? `Running “${task}”` : 'Idle: takes the next task';
  const tone = slot.paused ? 'warning' : task !== null ? 'success' : 'neutral';
  const action = slot.paused ? 'resume' : 'pause';
  return { name, status, tone, action, actionLabel: `${slot.paused ? 'Resume' : 'Pause'} ${name}` };
}

export function workersSummary(workers: Workers): string {
  const n = workers.workers.length;
  const paused = workers.workers.filter((slot) => slot.paused).length;
  if (n > 0 && paused === n) return n === 1 ? 'The worker is paused' : `All ${n} workers paused`;
  const noun = n === 1 ? 'worker' : 'workers';
  return paused > 0 ? `${n} ${noun}, ${paused} paused` : `${n} ${noun}`;
}

export function rosterSummary(roster: Pick<Roster, 'workers'>): string {
  const n = roster.workers.length;
  const paused = roster.workers.filter((worker) => worker.paused).length;
  const noun = n === 1 ? 'named worker' : 'named workers';
  return paused > 0 ? `${n} ${noun}, ${paused} paused` : `${n} ${noun}`;
}

export { namedWorkerLine } from '../../shared/named-worker-line';

export interface LaneSegment {
  start: number;
  end: number;
  kind: LaneKind;
  taskId: string;
  title: Outside;
  live: boolean;
}

export interface Lane {
  label: string;
  segments: LaneSegment[];
}

export interface LaneInputs {
  tasks: readonly Task[];
  steps: (taskId: string) => readonly Step[] | undefined;
  approvals: readonly Approval[];
  endpoints: readonly Endpoint[];
  workers: number;
  now: number;
  windowMs: number;
}

// Parsed times of the records seen, kept while the record lives: the lanes are rebuilt on every
// change of any task, and most steps and approvals are the same objects as the last time.
const parsedTimes = new WeakMap<object, [number, number | null]>();

function timesOf(record: object, start: string, end: string | null): [number, number | null] {
  let times = parsedTimes.get(record);
  if (times === undefined) {
    times = [timeOf(start), end === null ? null : timeOf(end)];
    parsedTimes.set(record, times);
  }
  return times;
}

export function buildLastHourLanes({ tasks, steps, approvals, endpoints, workers, now, windowMs }: LaneInputs): Lane[] {
  const from = now - windowMs;
  // An interval as fractions of the window, or none when nothing of it falls inside.
  const clip = (record: object, startText: string, endText: string | null): [number, number] | null => {
    const [startAt, endAt] = timesOf(record, startText, endText);
    const start = Math.max(from, startAt);
    const end = Math.min(now, endAt === null ? now : endAt);
    if (!(end > start) || !Number.isFinite(start) || !Number.isFinite(end)) return null;
    return [(start - from) / windowMs, (end - from) / windowMs];
  };

  // One class per model: reading an endpoint's address is not free, and steps share models.
  const classes = new Map<string | null, boolean>();
  const onClaude = (model: string | null) => {
    let claude = classes.get(model);
    if (claude === undefined) classes.set(model, (claude = modelClass(model, endpoints) === 'claude'));
    return claude;
  };
  const claude: LaneSegment[] = [];
  const blocks: { start: number; end: number; segments: LaneSegment[] }[] = [];
  for (const task of tasks) {
    const title = task.title || task.id;
    const own: LaneSegment[] = [];
    for (const step of steps(task.id) ?? []) {
      const kind = stepStage(step);
      if (kind === null) continue;
      const span = clip(step, step.startedAt, step.endedAt);
      if (span === null) continue;
      const segment = { start: span[0], end: span[1], kind, taskId: task.id, title, live: step.endedAt === null };
      if (onClaude(step.model)) claude.push(segment);
      else own.push(segment);
    }
    if (own.length > 0) {
      blocks.push({
        start: Math.min(...own.map((segment) => segment.start)),
        end: Math.max(...own.map((segment) => segment.end)),
        segments: own,
      });
    }
  }

  const lanes: { busyUntil: number; segments: LaneSegment[] }[] = Array.from({ length: Math.max(1, workers) }, () => ({
    busyUntil: -1,
    segments: [],
  }));
  for (const block of blocks.sort((a, b) => a.start - b.start)) {
    let lane = lanes.find((entry) => entry.busyUntil <= block.start);
    if (lane === undefined) {
      lane = { busyUntil: -1, segments: [] };
      lanes.push(lane);
    }
    lane.busyUntil = block.end;
    lane.segments.push(...block.segments);
  }

  const titles = new Map(tasks.map((task) => [task.id, task.title || task.id]));
  const you: LaneSegment[] = [];
  for (const approval of approvals) {
    const span = clip(approval, approval.createdAt, approval.decidedAt);
    if (span === null) continue;
    you.push({
      start: span[0],
      end: span[1],
      kind: 'waiting',
      taskId: approval.taskId,
      title: titles.get(approval.taskId) ?? approval.summary,
      live: approval.status === 'pending',
    });
  }

  const bySegmentStart = (a: LaneSegment, b: LaneSegment) => a.start - b.start;
  return [
    ...lanes.map((lane, i) => ({ label: `Worker ${i + 1}`, segments: lane.segments.sort(bySegmentStart) })),
    { label: 'Claude', segments: claude.sort(bySegmentStart) },
    { label: 'You', segments: you.sort(bySegmentStart) },
  ];
}

/** A bar's left edge and width in percent of the track; a sliver is drawn half a percent wide. */
export function barPlacement(segment: Pick<LaneSegment, 'start' | 'end'>): { left: number; width: number } {
  return { left: segment.start * 100, width: Math.max(0.5, (segment.end - segment.start) * 100) };
}

/** Two lanes that draw the same bars. */
export function sameLane(a: Lane, b: Lane): boolean {
  return (
    a.label === b.label &&
    a.segments.length === b.segments.length &&
    a.segments.every((segment, i) => {
      const other = b.segments[i]!;
      return (
        segment.start === other.start &&
        segment.end === other.end &&
        segment.kind === other.kind &&
        segment.taskId === other.taskId &&
        segment.title === other.title &&
        segment.live === other.live
      );
    })
  );
}
