import { useMemo, useRef } from 'react';
import type { Approval, Task } from '../../records';
import { useNearScreen } from '../../shared/near-screen';
import { useGrowingCount } from '../../shared/growing-count';
import { clipLine, formatAgo } from '../../frame/format';
import { taskStatus, taskStatusTones } from '../../frame/task-status';
import { Dot, EmptyState, Mascot } from '../../look/kit';
import { useTheme } from '../../look';
import { needsYouSummary } from '../../shared';
import { useNow, useStoreSelector } from '../../store';
import { ApprovalCard, RaiseBudgetForm } from '../approvals';
import { SafeName } from '../../shared';
import type { Outside } from '../../shared';

function Row({ task, title, meta, onOpen }: { task: Task | undefined; title: Outside; meta: Outside; onOpen: (task: Task) => void }) {
  return (
    <button type="button" className="line-list__item" disabled={task === undefined} onClick={() => task && onOpen(task)}>
      {task !== undefined ? <Dot tone={taskStatusTones[taskStatus(task)].tone} /> : null}
      <span className="line-list__title">
        <SafeName text={title} />
      </span>
      <span className="line-list__meta">
        <SafeName text={meta} />
      </span>
    </button>
  );
}

// An approval's card, with its task lookups and its form, only near the screen: thousands of
// waiting approvals cost what a screenful does. Its line is always there.
function ApprovalEntry({ approval, task, now, onOpen }: { approval: Approval; task: Task | undefined; now: number; onOpen: (task: Task) => void }) {
  const ref = useRef<HTMLLIElement>(null);
  const near = useNearScreen(ref);
  return (
    <li ref={ref} className="inbox__entry">
      <Row task={task} title={task?.title ?? approval.summary} meta={formatAgo(approval.createdAt, now)} onOpen={onOpen} />
      {near ? <ApprovalCard approval={approval} /> : <div className="inbox__later" />}
    </li>
  );
}

const ENTRIES_FIRST = 30;
const ENTRIES_BATCH = 150;

/** Everything that needs the user: approvals, tasks paused at their budget, stuck tasks. */
export function InboxView({ onOpenTask }: { onOpenTask: (task: Task) => void }) {
  const now = useNow(30_000);
  const tasks = useStoreSelector((state) => state.tasks);
  const approvals = useStoreSelector((state) => state.approvals);
  const { mascot } = useTheme();
  const summary = useMemo(() => needsYouSummary(tasks, approvals), [tasks, approvals]);
  const byId = useMemo(() => new Map(tasks.map((task) => [task.id, task])), [tasks]);
  // Thousands of entries mount a batch at a time between paints.
  const entries = [
    ...summary.pending.map((approval) => (
      <ApprovalEntry key={`approval:${approval.id}`} approval={approval} task={byId.get(approval.taskId)} now={now} onOpen={onOpenTask} />
    )),
    ...summary.budgetPaused.map((task) => (
      <li key={`budget:${task.id}`} className="inbox__entry">
        <Row task={task} title={task.title} meta="paused at its budget" onOpen={onOpenTask} />
        <RaiseBudgetForm task={task} budget={{ limitUsd: null }} />
      </li>
    )),
    ...summary.attention.map((task) => (
      <li key={`task:${task.id}`} className="inbox__entry">
        <Row
          task={task}
          title={task.title}
          meta={task.stateReason !== null ? clipLine(task.stateReason, 60) : formatAgo(task.updatedAt, now)}
          onOpen={onOpenTask}
        />
      </li>
    )),
  ];
  const mounted = useGrowingCount(entries.length, ENTRIES_FIRST, ENTRIES_BATCH);

  return (
    <section className="page" aria-label="Inbox">
      <header className="view-header">
        <h1>Inbox</h1>
        <span className="view-header__meta">{summary.count === 0 ? 'Nothing needs you' : `${summary.count} need you`}</span>
      </header>
      {summary.count === 0 ? (
        <EmptyState title="All clear" art={mascot ? <Mascot size={72} mood="done" /> : undefined}>
          Approvals, questions and anything that failed show up here.
        </EmptyState>
      ) : (
        <ul className="inbox__list">{entries.slice(0, mounted)}</ul>
      )}
    </section>
  );
}
