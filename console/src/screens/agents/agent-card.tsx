import { memo, useEffect, useMemo } from 'react';
import type { Approval, StreamEvent, Task } from '../../records';
import { currentModel, isBudgetPaused, sessionCost, taskStatusTones } from '../../frame/task-status';
import { clipLine, formatDuration, formatMoney } from '../../frame/format';
import { modelClass } from '../../frame/model-class';
import { Button, Dot } from '../../look/kit';
import { type AvatarTone, ErrorLine, TaskFailure, useTaskControls, WorkerAvatar } from '../../shared';
import { taskControlKey } from '../../shared/use-task-controls';
import { entryOf, useKeyedAction, useNow, usePelkrowStore, useStoreSelector } from '../../store';
import {
  cardControls,
  cardMeta,
  cardStageText,
  contextPercent,
  queuedNote,
  workStart,
  type ShownStatus,
} from './agents-model';
import { ApprovalCard, RaiseBudgetForm } from '../approvals';
import {
  buildTimeline,
  contextLimit,
  contextStats,
  recentTools,
  runningStepIds,
  taskIdentity,
  toolStatusTones,
} from '../conversation/model';
import { SafeName } from '../../shared/safe-name';
import { outsideName } from '../../shared';

const NO_EVENTS: readonly StreamEvent[] = [];

export interface AgentCardProps {
  task: Task;
  status: ShownStatus;
  /** The task's pending approvals. */
  approvals: readonly Approval[];
  onOpen: (task: Task) => void;
}

// Only the working cards follow the clock, each on its own: the grid around them stays still.
function LastActions({ task }: { task: Task }) {
  const now = useNow(1000);
  const detail = useStoreSelector((state) => entryOf(state.details, task.id));
  const events = useStoreSelector((state) => entryOf(state.events, task.id)) ?? NO_EVENTS;
  const qualifications = useStoreSelector((state) => state.qualifications);
  const steps = detail?.steps;
  const blocks = useMemo(() => buildTimeline({ task, detail: detail ?? null, events }), [task, detail, events]);
  const running = useMemo(() => runningStepIds(blocks), [blocks]);
  // Digests of running calls show their elapsed time, so they follow the clock.
  const rows = useMemo(() => recentTools(blocks, running, 3, now), [blocks, running, now]);
  const stats = useMemo(() => contextStats(events), [events]);
  const model = steps === undefined ? null : currentModel(steps);
  const metrics: string[] = [];
  if (stats !== null) {
    metrics.push(`turn ${stats.turn}${stats.maxTurns !== null ? `/${stats.maxTurns}` : ''}`);
    const percent = contextPercent(stats.tokens, contextLimit(model, qualifications));
    if (percent !== null) metrics.push(`ctx ${percent}%`);
  }
  metrics.push(formatMoney(sessionCost(steps ?? [])));
  metrics.push(formatDuration(now - workStart(task, steps ?? [])));
  return (
    <>
      <ul className="agent-card__actions" aria-label="Last actions">
        {rows.length === 0 ? (
          <li className="agent-card__action muted">Starting…</li>
        ) : (
          rows.map((row) => (
            <li key={row.key} className="agent-card__action">
              <span className={`tone-${toolStatusTones[row.status]}`} aria-hidden="true">
                ●
              </span>
              <span>
                <SafeName text={row.name} />
              </span>
              {row.target !== '' ? <SafeName className="mono" text={`(${row.target})`} /> : null}
              <span className="muted">
                <SafeName text={row.detail} />
              </span>
            </li>
          ))
        )}
      </ul>
      <p className="agent-card__metrics">{metrics.join(' · ')}</p>
    </>
  );
}

// What the card shows of its task. The task list is reloaded whole after task events, so the
// card compares these rather than the task object.
const SHOWN_MEMBERS = ['id', 'title', 'repo', 'state', 'stateReason', 'pausedAt', 'guestId', 'workerId', 'createdAt'] as const;

function sameCard(a: AgentCardProps, b: AgentCardProps): boolean {
  return (
    a.status === b.status &&
    a.approvals === b.approvals &&
    a.onOpen === b.onOpen &&
    (a.task === b.task || SHOWN_MEMBERS.every((member) => a.task[member] === b.task[member]))
  );
}

export const AgentCard = memo(function AgentCard({ task, status, approvals, onOpen }: AgentCardProps) {
  const store = usePelkrowStore();
  const detail = useStoreSelector((state) => entryOf(state.details, task.id));
  // The board draws only the cards near the screen: each loads its own details once drawn.
  const loaded = detail !== undefined;
  useEffect(() => {
    if (!loaded && !Object.hasOwn(store.getState().details, task.id)) store.loadTask(task.id).catch(() => {});
  }, [loaded, store, task.id]);
  const endpoints = useStoreSelector((state) => state.endpoints);
  const roster = useStoreSelector((state) => state.roster);
  const controls = useTaskControls();
  const control = useKeyedAction(taskControlKey(task.id));
  const { busy, error } = control;

  const steps = detail?.steps ?? [];
  const identity = taskIdentity(task, steps, roster);
  const model = currentModel(steps);
  const tone = taskStatusTones[status].tone;
  const family = useMemo(() => modelClass(model, endpoints), [model, endpoints]);
  const avatarTone: AvatarTone = status === 'needs_you' ? 'warning' : status === 'queued' ? 'neutral' : family;
  const buttons = cardControls(status, task);
  const titleId = `agent-card-${task.id}`;

  const taskId = task.id;
  const run = (label: string, action: (id: string) => Promise<unknown>) => control.run(() => action(taskId), undefined, { label });

  let body;
  if (status === 'running' || status === 'paused') {
    body = <LastActions task={task} />;
  } else if (status === 'needs_you') {
    if (approvals.length > 0) body = approvals.map((approval) => <ApprovalCard key={approval.id} approval={approval} compact />);
    else if (isBudgetPaused(task)) body = <RaiseBudgetForm task={task} budget={{ limitUsd: null }} />;
    else body = <p className="agent-card__reason">{task.stateReason !== null ? clipLine(task.stateReason, 160) : 'Waiting for you.'}</p>;
  } else {
    body = <p className="agent-card__reason muted">{queuedNote(task)}</p>;
  }

  return (
    <article className={`agent-card agent-card--${status}`} aria-labelledby={titleId}>
      <div className="agent-card__head">
        <WorkerAvatar role={identity.role} glyph={identity.initial} tone={avatarTone} />
        <div className="agent-card__who">
          <h2 className="agent-card__title" id={titleId}>
            <button type="button" title={outsideName(task.title)} onClick={() => onOpen(task)}>
              <SafeName text={task.title} />
            </button>
          </h2>
          <p className="agent-card__meta">{cardMeta(identity.label, task, model)}</p>
        </div>
        {task.state === 'failed' ? (
          <span className="tone-danger">
            <Dot tone="danger" /> Failed
          </span>
        ) : (
          <span className={`tone-${tone}`}>
            <Dot tone={tone} /> {cardStageText(status, task, steps, approvals)}
          </span>
        )}
      </div>
      {task.state === 'failed' ? <TaskFailure reason={task.stateReason} className="agent-card__failure" /> : null}
      {body}
      <div className="agent-card__buttons">
        <Button size="sm" aria-label={outsideName(`Open ${task.title}`)} onClick={() => onOpen(task)}>
          Open
        </Button>
        {buttons.pause !== null ? (
          <Button
            size="sm"
            variant="ghost"
            disabled={busy}
            aria-label={outsideName(`${buttons.pause === 'pause' ? 'Pause' : 'Resume'} ${task.title}`)}
            onClick={() => (buttons.pause === 'pause' ? run('Pause', controls.pause) : run('Resume', controls.resume))}
          >
            {buttons.pause === 'pause' ? 'Pause' : 'Resume'}
          </Button>
        ) : null}
        {buttons.stop ? (
          <Button size="sm" variant="ghost" disabled={busy} aria-label={outsideName(`Stop ${task.title}`)} onClick={() => run('Stop', controls.stop)}>
            Stop
          </Button>
        ) : null}
      </div>
      <ErrorLine className="agent-card__error" message={error} />
    </article>
  );
}, sameCard);
