import { memo, useDeferredValue, useMemo } from 'react';
import type { Step } from '../../records';
import { SrOnly } from '../../look/kit';
import { entryOf, useNow, useStoreSelector } from '../../store';
import { laneKindLabels, type LaneKind } from './stage-labels';
import { barPlacement, buildLastHourLanes, sameLane, type Lane } from './workers-model';
import { outsideName, SafeName, type Outside } from '../../shared';
import { useGrowingCount } from '../../shared/growing-count';

const HOUR_MS = 3_600_000;
const LEGEND: readonly LaneKind[] = ['plan', 'code', 'checks', 'review', 'waiting'];
const LEGEND_WORDS: Readonly<Record<LaneKind, string>> = {
  plan: 'plan',
  code: 'code',
  checks: 'checks',
  review: 'review',
  waiting: 'waiting',
};

// A bar redraws only when what it shows changes: the clock moves the live bars alone.
const TimelineBar = memo(function TimelineBar({
  kind,
  live,
  left,
  width,
  text,
}: {
  kind: LaneKind;
  live: boolean;
  left: number;
  width: number;
  text: Outside;
}) {
  return (
    <span
      className={`timeline__bar stage--${kind}${live ? ' timeline__bar--live' : ''}`}
      style={{ left: `${left}%`, width: `${width}%` }}
      title={outsideName(text)}
    >
      <SrOnly>
        <SafeName text={live ? `${text} (now)` : text} />
      </SrOnly>
    </span>
  );
});

/** Bars drawn with the lane, then a batch more after each paint: thousands of waits never hold the page. */
const BARS_FIRST = 100;
const BARS_BATCH = 400;

// A lane re-renders only when its bars change, not whenever any task does.
const TimelineLane = memo(
  function TimelineLane({ lane }: { lane: Lane }) {
    const drawn = useGrowingCount(lane.segments.length, BARS_FIRST, BARS_BATCH);
    return (
      <div className="timeline__lane">
        <span className="timeline__label">{lane.label}</span>
        <div className="timeline__track">
          {lane.segments.length === 0 ? <SrOnly>idle</SrOnly> : null}
          {lane.segments.slice(0, drawn).map((segment, i) => {
            const { left, width } = barPlacement(segment);
            return (
              <TimelineBar
                key={`${segment.taskId}:${i}`}
                kind={segment.kind}
                live={segment.live}
                left={left}
                width={width}
                text={`${laneKindLabels[segment.kind]}: ${segment.title}`}
              />
            );
          })}
        </div>
      </div>
    );
  },
  (before, after) => sameLane(before.lane, after.lane),
);

/** The last hour's steps, one lane per worker slot, one for Claude and one for the waits on you. */
export function LastHourTimeline() {
  const now = useNow(30_000);
  // Drawn after the cards: a task event repaints its card first, and the lanes follow.
  const tasks = useDeferredValue(useStoreSelector((state) => state.tasks));
  const details = useDeferredValue(useStoreSelector((state) => state.details));
  const approvals = useDeferredValue(useStoreSelector((state) => state.approvals));
  const endpoints = useStoreSelector((state) => state.endpoints);
  const slots = useStoreSelector((state) => state.workers?.workers.length ?? 1);
  const lanes = useMemo(
    () =>
      buildLastHourLanes({
        tasks,
        steps: (id): readonly Step[] | undefined => entryOf(details, id)?.steps,
        approvals,
        endpoints,
        workers: slots,
        now,
        windowMs: HOUR_MS,
      }),
    [tasks, details, approvals, endpoints, slots, now],
  );

  return (
    <section className="timeline" aria-labelledby="timeline-title">
      <h2 className="section-title" id="timeline-title">
        Last hour
      </h2>
      <div className="timeline__legend">
        {LEGEND.map((kind) => (
          <span key={kind} className="timeline__key">
            <span className={`timeline__swatch stage--${kind}`} /> {LEGEND_WORDS[kind]}
          </span>
        ))}
      </div>
      {lanes.map((lane) => (
        <TimelineLane key={lane.label} lane={lane} />
      ))}
    </section>
  );
}
