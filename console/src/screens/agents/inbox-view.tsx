import { memo, useCallback, useMemo, useRef, type RefObject } from 'react';
import type { Approval, Task } from '../../records';
import { useWindowedRows } from '../../shared/windowed-rows';
import { WindowedList } from '../../shared/windowed-list';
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

type Entry =
  | { kind: 'approval'; key: string; approval: Approval; task: Task | undefined }
  | { kind: 'budget'; key: string; task: Task }
  | { kind: 'task'; key: string; task: Task };

function EntryView({ entry, now, onOpen }: { entry: Entry; now: number; onOpen: (task: Task) => void }) {
  if (entry.kind === 'approval') {
    const { approval, task } = entry;
    return (
      <>
        <Row task={task} title={task?.title ?? approval.summary} meta={formatAgo(approval.createdAt, now)} onOpen={onOpen} />
        <ApprovalCard approval={approval} />
      </>
    );
  }
  const { task } = entry;
  if (entry.kind === 'budget') {
    return (
      <>
        <Row task={task} title={task.title} meta="paused at its budget" onOpen={onOpen} />
        <RaiseBudgetForm task={task} budget={{ limitUsd: null }} />
      </>
    );
  }
  return (
    <Row
      task={task}
      title={task.title}
      meta={task.stateReason !== null ? clipLine(task.stateReason, 60) : formatAgo(task.updatedAt, now)}
      onOpen={onOpen}
    />
  );
}

const ENTRY_ESTIMATE = 200;
/** Entries drawn beyond the view on each side: about two screenfuls, as entries are tall. */
const ENTRY_OVERSCAN = 10;

// Only the entries near the screen are in the page: thousands of waiting approvals cost what a
// few screenfuls do. Scrolling redraws this list alone.
const InboxList = memo(function InboxList({
  entries,
  onOpenTask,
  scrollRef,
}: {
  entries: readonly Entry[];
  onOpenTask: (task: Task) => void;
  scrollRef: RefObject<HTMLElement | null>;
}) {
  const now = useNow(30_000);
  const listRef = useRef<HTMLUListElement>(null);
  const keyOf = useCallback((index: number) => entries[index]!.key, [entries]);
  const rows = useWindowedRows({
    count: entries.length,
    keyOf,
    scrollRef,
    listRef,
    estimate: ENTRY_ESTIMATE,
    overscan: ENTRY_OVERSCAN,
  });
  return (
    <WindowedList
      as="ul"
      className="inbox__list"
      listRef={listRef}
      rows={rows}
      items={entries}
      render={(entry) => (
        <li key={entry.key} className="inbox__entry">
          <EntryView entry={entry} now={now} onOpen={onOpenTask} />
        </li>
      )}
    />
  );
});

/** Everything that needs the user: approvals, tasks paused at their budget, stuck tasks. */
export function InboxView({ onOpenTask }: { onOpenTask: (task: Task) => void }) {
  const pageRef = useRef<HTMLElement>(null);
  const tasks = useStoreSelector((state) => state.tasks);
  const approvals = useStoreSelector((state) => state.approvals);
  const { mascot } = useTheme();
  const summary = useMemo(() => needsYouSummary(tasks, approvals), [tasks, approvals]);
  const entries = useMemo(() => {
    const byId = new Map(tasks.map((task) => [task.id, task]));
    return [
      ...summary.pending.map((approval): Entry => ({ kind: 'approval', key: `approval:${approval.id}`, approval, task: byId.get(approval.taskId) })),
      ...summary.budgetPaused.map((task): Entry => ({ kind: 'budget', key: `budget:${task.id}`, task })),
      ...summary.attention.map((task): Entry => ({ kind: 'task', key: `task:${task.id}`, task })),
    ];
  }, [tasks, summary]);

  return (
    <section ref={pageRef} className="page" aria-label="Inbox">
      <header className="view-header">
        <h1>Inbox</h1>
        <span className="view-header__meta">{summary.count === 0 ? 'Nothing needs you' : `${summary.count} need you`}</span>
      </header>
      {summary.count === 0 ? (
        <EmptyState title="All clear" art={mascot ? <Mascot size={72} mood="done" /> : undefined}>
          Approvals, questions and anything that failed show up here.
        </EmptyState>
      ) : (
        <InboxList entries={entries} onOpenTask={onOpenTask} scrollRef={pageRef} />
      )}
    </section>
  );
}
