// The home screen: with no task it invites one; with a task it shows its header, cost, answer or
// findings, the transcript and the input, with the agent workspace beside them.
import { useCallback, useDeferredValue, useEffect, useMemo, useState, type RefObject } from 'react';
import type { StreamEvent, Task, TaskMode } from '../../records';
import { isTerminalTaskState } from '../../records';
import { makeRoute, type Route } from '../../frame';
import { EmptyState, Kbd, Mascot, Spinner, useTheme } from '../../look';
import { CostPanel } from '../approvals';
import { failureText } from '../../shared/failure-text';
import { keyTexts } from '../../shared/keys';
import { entryOf, useListedTask, usePelkrowStore, useStoreSelector, workKey } from '../../store';
import { AnswerPanel, FindingsPanel } from './answer-findings';
import { NewTaskComposer } from './composer/new-task-composer';
import { SteeringBox } from './composer/steering-box';
import { buildTimeline, latestArtifact, runningStepIds } from './model';
import { SessionHeader } from './session-header';
import { Transcript } from './transcript';
import { usePaced } from './use-paced';
import { AgentWorkspace } from './workspace/agent-workspace';

export interface ConversationViewProps {
  taskId: string | null;
  onCreated: (task: Task) => void;
  promptRef: RefObject<HTMLTextAreaElement | null>;
  mode?: TaskMode;
  onCycleMode?: () => void;
  navigate?: (route: Route) => void;
}

export const WORKSPACE_KEY = 'pelkrow.workspace';
const EVENTS_PACE_MS = 100;
const NO_EVENTS: readonly StreamEvent[] = [];
const nothing = () => {};

function readWorkspaceOpen(): boolean {
  try {
    return localStorage.getItem(WORKSPACE_KEY) !== 'closed';
  } catch {
    return true;
  }
}

function writeWorkspaceOpen(open: boolean): void {
  try {
    localStorage.setItem(WORKSPACE_KEY, open ? 'open' : 'closed');
  } catch {
    // The panel still toggles for this page.
  }
}

export function ConversationView({ taskId, onCreated, promptRef, mode = 'auto_edit', onCycleMode, navigate }: ConversationViewProps) {
  const store = usePelkrowStore();
  const listed = useListedTask(taskId);
  const detail = useStoreSelector((state) => (taskId === null ? undefined : entryOf(state.details, taskId))) ?? null;
  const liveEvents = useStoreSelector((state) => (taskId === null ? undefined : entryOf(state.events, taskId))) ?? NO_EVENTS;
  // The stream can bring events every frame: the transcript follows them ten times a second, in
  // interruptible renders, so typing and scrolling never wait for a rebuild. The paced list lags
  // behind a change of task, so it is used only while it is the shown task's own.
  const owned = useMemo(() => ({ taskId, events: liveEvents }), [taskId, liveEvents]);
  const paced = useDeferredValue(usePaced(owned, EVENTS_PACE_MS));
  const events = paced.taskId === taskId ? paced.events : liveEvents;
  const { mascot } = useTheme();
  const [workspaceOpen, setWorkspaceOpen] = useState(readWorkspaceOpen);
  const [loadError, setLoadError] = useState<{ taskId: string; message: string } | null>(null);

  useEffect(() => {
    if (taskId === null) return;
    let live = true;
    store.loadTask(taskId).catch((error: unknown) => {
      if (live) setLoadError({ taskId, message: failureText(error) });
    });
    return () => {
      live = false;
    };
  }, [store, taskId]);

  const task = listed ?? detail?.task ?? null;
  const blocks = useMemo(
    () => (task === null ? [] : buildTimeline({ task, detail, events })),
    [task, detail, events],
  );
  const runningSteps = useMemo(() => runningStepIds(blocks), [blocks]);
  const hasDiff = latestArtifact(detail, 'diff') !== null;
  const shownId = task?.id ?? null;
  // A task that waits on the user lands the keyboard on its waiting card, not on the prompt box.
  // Whether a card waits is read from the transcript that draws it: the approvals list loads
  // apart from the task, and a card already gone while the list still says it waits would leave
  // the keyboard nowhere to land. The list only says a card is on its way before the task loads.
  const cardWaiting = blocks.some((block) => block.kind === 'approval' && block.approval.status === 'pending');
  const listedWaiting = useStoreSelector((state) => shownId !== null && state.approvals.some((entry) => entry.taskId === shownId && entry.status === 'pending'));
  const openReview = useCallback(() => {
    if (navigate !== undefined && shownId !== null) navigate(makeRoute({ view: 'review', taskId: shownId }));
  }, [navigate, shownId]);
  const onReview = navigate !== undefined ? openReview : undefined;
  const toggleWorkspace = () => {
    writeWorkspaceOpen(!workspaceOpen);
    setWorkspaceOpen(!workspaceOpen);
  };

  if (task === null) {
    const error = loadError !== null && loadError.taskId === taskId ? loadError.message : null;
    return (
      <section className="conversation">
        <div className="conversation__main" role="region" aria-label="Conversation">
          <div className="conversation__empty">
            {taskId !== null && error === null ? (
              <Spinner label="Loading task" />
            ) : (
              <EmptyState
                heading
                art={mascot && error === null ? <Mascot mood="idle" size={96} /> : undefined}
                title={error !== null ? 'Task not found' : 'What should Pelkrow work on?'}
              >
                {error !== null ? (
                  <p>{error}</p>
                ) : (
                  <p>
                    Describe it below and press <Kbd>Enter</Kbd>. It runs in a sandbox and comes back with a diff, checks and
                    an approval. <Kbd>{keyTexts().command}K</Kbd> puts the cursor here from anywhere.
                  </p>
                )}
              </EmptyState>
            )}
          </div>
          <NewTaskComposer draftKey={workKey('compose', 'new')} defaultRepo={null} onCreated={onCreated} inputRef={promptRef} mode={mode} onCycleMode={onCycleMode} />
        </div>
      </section>
    );
  }

  const live = !isTerminalTaskState(task.state);
  return (
    <section className="conversation" data-focus-landing-pending={listedWaiting && detail === null ? '' : undefined}>
      <div className="conversation__main" role="region" aria-label="Conversation">
        <SessionHeader
          task={task}
          detail={detail}
          workspaceOpen={workspaceOpen}
          onToggleWorkspace={toggleWorkspace}
          onReview={hasDiff ? onReview : undefined}
        />
        <div className="session">
          <CostPanel task={task} />
          <AnswerPanel task={task} detail={detail} />
          <FindingsPanel task={task} detail={detail} onOpenTask={onCreated} />
          <Transcript task={task} blocks={blocks} runningSteps={runningSteps} onReview={onReview} />
        </div>
        {live ? (
          <SteeringBox
            key={task.id}
            task={task}
            detail={detail}
            events={events}
            blocks={blocks}
            runningSteps={runningSteps}
            mode={mode}
            onCycleMode={onCycleMode}
            inputRef={promptRef}
            landing={!cardWaiting}
          />
        ) : (
          <NewTaskComposer key={task.id} draftKey={workKey('compose', 'after', task.id)} defaultRepo={task.repo} onCreated={onCreated} inputRef={promptRef} mode={mode} onCycleMode={onCycleMode} />
        )}
      </div>
      {workspaceOpen ? (
        <AgentWorkspace
          key={task.id}
          task={task}
          detail={detail}
          events={events}
          blocks={blocks}
          runningSteps={runningSteps}
          onReview={onReview ?? nothing}
        />
      ) : null}
    </section>
  );
}
