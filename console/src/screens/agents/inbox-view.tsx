import { useMemo } from 'react';
import type { Task } from '../../records';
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

/** Everything that needs the user: approvals, tasks paused at their budget, stuck tasks. */
export function InboxView({ onOpenTask }: { onOpenTask: (task: Task) => void }) {
  const now = useNow(30_000);
  const tasks = useStoreSelector((state) => state.tasks);
  const approvals = useStoreSelector((state) => state.approvals);
  const { mascot } = useTheme();
  const summary = useMemo(() => needsYouSummary(tasks, approvals), [tasks, approvals]);
  const byId = useMemo(() => new Map(tasks.map((task) => [task.id, task])), [tasks]);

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
        <ul className="inbox__list">
          {summary.pending.map((approval) => {
            const task = byId.get(approval.taskId);
            return (
              <li key={`approval:${approval.id}`} className="inbox__entry">
                <Row task={task} title={task?.title ?? approval.summary} meta={formatAgo(approval.createdAt, now)} onOpen={onOpenTask} />
                <ApprovalCard approval={approval} />
              </li>
            );
          })}
          {summary.budgetPaused.map((task) => (
            <li key={`budget:${task.id}`} className="inbox__entry">
              <Row task={task} title={task.title} meta="paused at its budget" onOpen={onOpenTask} />
              <RaiseBudgetForm task={task} budget={{ limitUsd: null }} />
            </li>
          ))}
          {summary.attention.map((task) => (
            <li key={`task:${task.id}`} className="inbox__entry">
              <Row
                task={task}
                title={task.title}
                meta={task.stateReason !== null ? clipLine(task.stateReason, 60) : formatAgo(task.updatedAt, now)}
                onOpen={onOpenTask}
              />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
