import { memo, useCallback, useDeferredValue, useMemo, useRef, useState, type RefObject } from 'react';
import type { Approval, Task } from '../../records';
import type { Route } from '../../frame/route';
import { makeRoute } from '../../frame/route';
import { EmptyState, Mascot, Segmented } from '../../look/kit';
import { useTheme } from '../../look';
import { ErrorLine, KillSwitchButton, needsYouSummary, PAUSE_ALL_KEY, usePauseAll } from '../../shared';
import { useKeyedAction, useNow, useStoreSelector } from '../../store';
import { AgentCard } from './agent-card';
import { agentsHeaderLine, filterShown, preloadIds, queuedTasks, shownTasks, type AgentFilter, type ShownTask } from './agents-model';
import { ClaudeSection, QueueSection } from './agents-sections';
import { LastHourTimeline } from './last-hour-timeline';
import { usePreload } from './use-preload';
import { useAfterFirstPaint } from '../../shared/growing-count';
import { useWindowedRows } from '../../shared/windowed-rows';
import { WindowedList } from '../../shared/windowed-list';
import { WorkersPanel } from './workers-panel';

const FILTERS: readonly { value: AgentFilter; label: string }[] = [
  { value: 'all', label: 'All' },
  { value: 'working', label: 'Working' },
  { value: 'waiting', label: 'Waiting' },
];

const NO_APPROVALS: readonly Approval[] = [];
/** The first screenful, whose details load with the screen. */
const FIRST_CARDS = 24;
// As the grid's style lays the cards out: columns at least this wide.
const CARD_MIN_WIDTH = 300;
const CARD_ESTIMATE = 220;

interface AgentGridProps {
  visible: readonly ShownTask[];
  pendingByTask: ReadonlyMap<string, readonly Approval[]>;
  onOpenTask: (task: Task) => void;
  scrollRef: RefObject<HTMLElement | null>;
}

// Only the cards near the screen are in the page: thousands of tasks cost what a few screenfuls
// do. Scrolling redraws this grid alone, not the screen around it.
const AgentGrid = memo(function AgentGrid({ visible, pendingByTask, onOpenTask, scrollRef }: AgentGridProps) {
  const listRef = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => visible[index]!.task.id, [visible]);
  const rows = useWindowedRows({
    count: visible.length,
    keyOf,
    scrollRef,
    listRef,
    estimate: CARD_ESTIMATE,
    minItemWidth: CARD_MIN_WIDTH,
  });
  return (
    <WindowedList
      as="div"
      className="agent-grid"
      listRef={listRef}
      rows={rows}
      items={visible}
      style={{ gridTemplateColumns: `repeat(${rows.columns}, minmax(0, 1fr))` }}
      render={({ task, status }) => (
        <AgentCard key={task.id} task={task} status={status} approvals={pendingByTask.get(task.id) ?? NO_APPROVALS} onOpen={onOpenTask} />
      )}
    />
  );
});

export function AgentsView({ onOpenTask, navigate }: { onOpenTask: (task: Task) => void; navigate: (route: Route) => void }) {
  const pageRef = useRef<HTMLElement>(null);
  // Recent tasks for the preload count by the minute; the cards and sections keep their own clocks.
  const minute = useNow(60_000);
  const tasks = useStoreSelector((state) => state.tasks);
  const approvals = useStoreSelector((state) => state.approvals);
  const workers = useStoreSelector((state) => state.workers);
  const { mascot } = useTheme();
  const pauseAll = usePauseAll();
  // The screen shows the run's failure; without it on screen the failure becomes a notice.
  const pauseAllRun = useKeyedAction(PAUSE_ALL_KEY, pauseAll.label);
  const [filter, setFilter] = useState<AgentFilter>('all');

  const shown = useMemo(() => shownTasks(tasks), [tasks]);
  const queued = useMemo(() => queuedTasks(tasks), [tasks]);
  // The sections below the grid follow a task change after its card has been drawn.
  const later = useDeferredValue(tasks);
  const queuedLater = useDeferredValue(queued);
  const needsYou = useMemo(() => needsYouSummary(tasks, approvals).count, [tasks, approvals]);
  const pendingByTask = useMemo(() => {
    const map = new Map<string, Approval[]>();
    for (const approval of approvals) {
      if (approval.status !== 'pending') continue;
      const list = map.get(approval.taskId);
      if (list === undefined) map.set(approval.taskId, [approval]);
      else list.push(approval);
    }
    return map;
  }, [approvals]);
  const openInbox = useCallback(() => navigate(makeRoute({ view: 'inbox' })), [navigate]);
  // The first screenful at once; a card further down loads its own once it comes near the screen.
  const preload = useMemo(() => preloadIds(shown.slice(0, FIRST_CARDS), tasks, minute), [shown, tasks, minute]);
  usePreload(preload);

  const visible = useMemo(() => filterShown(shown, filter), [shown, filter]);
  const below = useAfterFirstPaint();
  return (
    <section ref={pageRef} className="page" aria-label="Agents">
      <header className="view-header">
        <h1>Agents</h1>
        <span className="view-header__meta">{agentsHeaderLine(shown, queued.length, workers)}</span>
        <span className="view-header__spacer" />
        <Segmented label="Filter" options={FILTERS} value={filter} onChange={setFilter} />
        {pauseAll.available ? (
          <button
            type="button"
            className="pk-btn pk-btn--secondary"
            title={pauseAll.hint}
            disabled={pauseAll.busy}
            onClick={pauseAll.toggle}
          >
            {pauseAll.label}
          </button>
        ) : null}
        <KillSwitchButton />
      </header>
      <ErrorLine className="agents__error" message={pauseAllRun.error} />
      {visible.length > 0 ? (
        <AgentGrid visible={visible} pendingByTask={pendingByTask} onOpenTask={onOpenTask} scrollRef={pageRef} />
      ) : (
        <EmptyState
          title={filter === 'waiting' ? 'Nothing is waiting for you' : 'No agent is working'}
          art={mascot ? <Mascot size={72} mood={needsYou > 0 ? 'needsYou' : 'idle'} /> : undefined}
        >
          New sessions start here as soon as a worker is free.
        </EmptyState>
      )}
      {below ? <LastHourTimeline /> : null}
      {below ? (
      <div className="agents__lower">
        <section aria-labelledby="agents-workers">
          <div className="section-head">
            <h2 className="section-title" id="agents-workers">
              Workers
            </h2>
          </div>
          <div className="section-body">
            <WorkersPanel tasks={later} />
          </div>
        </section>
        <ClaudeSection />
        <QueueSection
          queued={queuedLater}
          needsYou={needsYou}
          onOpenTask={onOpenTask}
          onInbox={openInbox}
          scrollRef={pageRef}
        />
      </div>
      ) : null}
    </section>
  );
}
