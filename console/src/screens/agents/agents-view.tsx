import { useCallback, useDeferredValue, useMemo, useState } from 'react';
import type { Approval, Task } from '../../records';
import type { Route } from '../../frame/route';
import { makeRoute } from '../../frame/route';
import { EmptyState, Mascot, Segmented } from '../../look/kit';
import { useTheme } from '../../look';
import { ErrorLine, KillSwitchButton, needsYouSummary, PAUSE_ALL_KEY, usePauseAll } from '../../shared';
import { useKeyedAction, useNow, useStoreSelector } from '../../store';
import { AgentCard } from './agent-card';
import { agentsHeaderLine, filterShown, preloadIds, queuedTasks, shownTasks, type AgentFilter } from './agents-model';
import { ClaudeSection, QueueSection } from './agents-sections';
import { LastHourTimeline } from './last-hour-timeline';
import { usePreload } from './use-preload';
import { useAfterFirstPaint, useGrowingCount } from '../../shared/growing-count';
import { WorkersPanel } from './workers-panel';

const FILTERS: readonly { value: AgentFilter; label: string }[] = [
  { value: 'all', label: 'All' },
  { value: 'working', label: 'Working' },
  { value: 'waiting', label: 'Waiting' },
];

const NO_APPROVALS: readonly Approval[] = [];
/** Cards mounted with the screen's first paint; the rest follow in batches that yield to the page. */
const FIRST_CARDS = 24;
const CARD_BATCH = 120;

export function AgentsView({ onOpenTask, navigate }: { onOpenTask: (task: Task) => void; navigate: (route: Route) => void }) {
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

  const visible = filterShown(shown, filter);
  const mounted = useGrowingCount(visible.length, FIRST_CARDS, CARD_BATCH);
  const below = useAfterFirstPaint();
  return (
    <section className="page" aria-label="Agents">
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
        <div className="agent-grid">
          {visible.slice(0, mounted).map(({ task, status }) => (
            <AgentCard
              key={task.id}
              task={task}
              status={status}
              approvals={pendingByTask.get(task.id) ?? NO_APPROVALS}
              onOpen={onOpenTask}
            />
          ))}
        </div>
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
        />
      </div>
      ) : null}
    </section>
  );
}
