// Reviewing a task before its work is delivered: the changes with line comments, the agent's
// walkthrough and the transcript, beside checks, the reviewer's verdict, cost and the decision.
import { useEffect, useMemo, useState } from 'react';
import type { StreamEvent } from '../../records';
import { makeRoute, type Route } from '../../frame';
import { EmptyState, Spinner } from '../../look';
import { entryOf, useArtifactContent, useArtifactContents, useDraft, useListedTask, usePelkrowStore, useStoreSelector, workKey } from '../../store';
import { buildTimeline, latestArtifact, parseReviewVerdict, runningStepIds } from '../conversation/model';
import { Transcript } from '../conversation/transcript';
import { Tabs } from './diff/tabs';
import { ReviewChanges } from './review-changes';
import { reviewFindings, type LineComment } from './review-model';
import { ReviewSide } from './review-side';
import { OutsideText } from '../../shared/outside-text';
import { SafeName } from '../../shared/safe-name';

const NO_EVENTS: readonly StreamEvent[] = [];
const NO_COMMENTS: readonly LineComment[] = [];
const TABS = [
  { id: 'changes', label: 'Changes' },
  { id: 'walkthrough', label: 'Walkthrough' },
  { id: 'transcript', label: 'Transcript' },
];

export function ReviewScreen({ taskId, navigate }: { taskId: string | null; navigate: (route: Route) => void }) {
  const store = usePelkrowStore();
  const listed = useListedTask(taskId);
  const detail = useStoreSelector((state) => (taskId === null ? undefined : entryOf(state.details, taskId))) ?? null;
  const events = useStoreSelector((state) => (taskId === null ? undefined : entryOf(state.events, taskId))) ?? NO_EVENTS;

  useEffect(() => {
    if (taskId !== null) store.loadTask(taskId).catch(() => {});
  }, [store, taskId]);

  const task = listed ?? detail?.task ?? null;
  if (task === null) {
    return (
      <section className="review" aria-label="Review">
        {taskId !== null ? (
          <Spinner label="Loading the review" />
        ) : (
          <EmptyState heading title="Pick a session to review">Open a session with changes, then Review.</EmptyState>
        )}
      </section>
    );
  }
  return <TaskReview key={task.id} taskId={task.id} navigate={navigate} events={events} />;
}

function TaskReview({ taskId, navigate, events }: { taskId: string; navigate: (route: Route) => void; events: readonly StreamEvent[] }) {
  const listed = useListedTask(taskId);
  const detail = useStoreSelector((state) => entryOf(state.details, taskId)) ?? null;
  const task = (listed ?? detail?.task)!;
  const [tab, setTab] = useState('changes');
  // Line comments not yet sent belong to the task's review: a tab switch or another screen keeps them.
  const [comments, setComments] = useDraft(workKey('review', taskId, 'comments'), NO_COMMENTS);

  const diff = latestArtifact(detail, 'diff');
  const walkthrough = latestArtifact(detail, 'walkthrough');
  const review = latestArtifact(detail, 'review');
  const reviewIds = useMemo(() => (review === null ? [] : [review.id]), [review?.id]); // eslint-disable-line react-hooks/exhaustive-deps
  const reviewLoad = useArtifactContents(reviewIds)[review?.id ?? ''];
  const reviewText = reviewLoad?.status === 'ready' ? reviewLoad.content : null;
  const verdict = useMemo(() => (reviewText === null ? null : parseReviewVerdict(reviewText)), [reviewText]);
  const findings = useMemo(() => reviewFindings(events, verdict), [events, verdict]);
  const blocks = useMemo(() => buildTimeline({ task, detail, events }), [task, detail, events]);
  const runningSteps = useMemo(() => runningStepIds(blocks), [blocks]);
  const toSession = () => navigate(makeRoute({ view: 'conversation', taskId }));

  let panel;
  if (tab === 'changes') {
    panel =
      diff === null ? (
        <EmptyState title="No changes yet">This session has not changed any files.</EmptyState>
      ) : (
        <div className="review__body">
          <ReviewChanges
            task={task}
            diff={diff}
            findings={findings.items}
            comments={comments}
            onComment={(comment) => setComments((list) => [...list, comment])}
            onRemove={(comment) => setComments((list) => list.filter((entry) => entry !== comment))}
          />
          <ReviewSide task={task} detail={detail} findings={findings} comments={comments} onSent={(sent) => setComments((list) => list.filter((entry) => !sent.includes(entry)))} onDone={toSession} />
        </div>
      );
  } else if (tab === 'walkthrough') {
    panel = walkthrough === null ? <p className="muted">No walkthrough for this session.</p> : <Walkthrough artifactId={walkthrough.id} />;
  } else {
    panel = <Transcript task={task} blocks={blocks} runningSteps={runningSteps} />;
  }

  return (
    <section className="review" aria-label="Review">
      <header className="review__header">
        <button type="button" className="link-button" onClick={toSession}>
          ← Session
        </button>
        <h1 className="review__title">
          Review: <SafeName text={task.title} />
        </h1>
        <span className="review__branch">
          <SafeName text={task.branch} /> → <SafeName text={task.repo} />
        </span>
      </header>
      <Tabs label="Review" tabs={TABS} value={tab} onChange={setTab} className="review__tabs">
        {panel}
      </Tabs>
    </section>
  );
}

function Walkthrough({ artifactId }: { artifactId: string }) {
  const load = useArtifactContent(artifactId);
  if (load.status === 'loading') return <Spinner label="Loading the walkthrough" />;
  if (load.status === 'error') return <p className="tone-danger">Could not load: <OutsideText as="span" text={load.error} /></p>;
  return <OutsideText className="tr-text section-body" text={load.content} />;
}
