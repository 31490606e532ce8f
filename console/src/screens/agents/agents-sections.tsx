import { memo, useCallback, useRef, type RefObject } from 'react';
import type { Task } from '../../records';
import { formatAgo } from '../../frame/format';
import { Button } from '../../look/kit';
import { ClaudeAvoidedStat, SpentTodayStat } from '../../shared';
import { UsageWindowCard } from '../../shared/usage-window-card';
import { useNow, useStoreData, useStoreSelector } from '../../store';
import { SafeName } from '../../shared/safe-name';
import { useWindowedRows } from '../../shared/windowed-rows';
import { WindowedList } from '../../shared/windowed-list';

function Section({ id, title, children }: { id: string; title: string; children: React.ReactNode }) {
  return (
    <section aria-labelledby={id}>
      <div className="section-head">
        <h2 className="section-title" id={id}>
          {title}
        </h2>
      </div>
      <div className="section-body">{children}</div>
    </section>
  );
}

/** Today's spend, the Claude calls local models saved, and each Claude usage window. */
export function ClaudeSection() {
  const now = useNow(1000);
  const spendVersion = useStoreSelector((state) => state.spendVersion);
  const windows = useStoreSelector((state) => state.windows);
  const parked = useStoreSelector((state) => state.parkedTasks);
  const usage = useStoreData(`today:${spendVersion}`, (store) => store.usage(1));
  return (
    <Section id="agents-claude" title="Claude">
      {usage.data !== undefined ? (
        <>
          <SpentTodayStat today={usage.data.today} />
          <ClaudeAvoidedStat avoided={usage.data.total.claudeAvoided} label="Claude calls avoided today" />
        </>
      ) : null}
      {windows.length === 0 ? (
        <p className="muted">No Claude usage recorded yet.</p>
      ) : (
        windows.map((window) => <UsageWindowCard key={window.endpoint} window={window} now={now} />)
      )}
      {parked > 0 ? <p className="tone-warning">{parked} tasks parked until the window reopens.</p> : null}
    </Section>
  );
}

const LINE_ESTIMATE = 40;

// Only the lines near the screen are in the page: thousands of queued tasks cost what a
// screenful does.
function QueueLines({ queued, onOpenTask, scrollRef }: { queued: readonly Task[]; onOpenTask: (task: Task) => void; scrollRef: RefObject<HTMLElement | null> }) {
  const now = useNow(30_000);
  const listRef = useRef<HTMLOListElement>(null);
  const keyOf = useCallback((index: number) => queued[index]!.id, [queued]);
  const rows = useWindowedRows({ count: queued.length, keyOf, scrollRef, listRef, estimate: LINE_ESTIMATE, overscan: 10 });
  return (
    <WindowedList
      as="ol"
      className="line-list"
      listRef={listRef}
      rows={rows}
      items={queued}
      render={(task) => (
        <li key={task.id}>
          <button type="button" className="line-list__item" onClick={() => onOpenTask(task)}>
            <span className="line-list__title">
              <SafeName text={task.title} />
            </span>
            <span className="line-list__meta">
              P{task.priority} · {formatAgo(task.createdAt, now)}
            </span>
          </button>
        </li>
      )}
    />
  );
}

export const QueueSection = memo(function QueueSection({
  queued,
  needsYou,
  onOpenTask,
  onInbox,
  scrollRef,
}: {
  queued: readonly Task[];
  needsYou: number;
  onOpenTask: (task: Task) => void;
  onInbox: () => void;
  /** What scrolls the screen. */
  scrollRef: RefObject<HTMLElement | null>;
}) {
  return (
    <Section id="agents-queue" title="Queue">
      {queued.length === 0 ? (
        <p className="muted">The queue is empty.</p>
      ) : (
        <QueueLines queued={queued} onOpenTask={onOpenTask} scrollRef={scrollRef} />
      )}
      {needsYou > 0 ? (
        <Button size="sm" onClick={onInbox}>
          Inbox · {needsYou} {needsYou === 1 ? 'needs' : 'need'} you
        </Button>
      ) : null}
    </Section>
  );
});
