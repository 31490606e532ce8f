// The input of a live task: steers the working agent now or after it finishes, stops it,
// resumes it, and says what it is doing.
import { useEffect, useState, type FormEvent, type KeyboardEvent, type RefObject } from 'react';
import type { StreamEvent, Task, TaskDetail, TaskMode } from '../../../records';
import { splitModelRef } from '../../../records';
import { formatDuration, taskStatus, taskStatusTones } from '../../../frame';
import { Dot, Mascot, mascotVerb, useTheme } from '../../../look';
import { isEditableTarget, isSendEnter, keyTexts } from '../../../shared/keys';
import { taskControlKey, useTaskControls } from '../../../shared/use-task-controls';
import { entryOf, taskStateInfo, timeOf, useDraft, useKeyedAction, useNow, useStoreSelector, workKey } from '../../../store';
import {
  activityPhrase,
  contextStats,
  currentFollowUps,
  recentTools,
  stoppedByYou,
  taskIdentity,
  type TimelineBlock,
} from '../model';
import { currentModel } from '../../../frame';
import { ModeButton, RoundButton } from './buttons';
import { deliveryText, rowsFor, textLeftAfterSend } from './composer-model';
import { SafeName, OutsideText, outsideName } from '../../../shared';

export interface SteeringBoxProps {
  task: Task;
  detail: TaskDetail | null;
  events: readonly StreamEvent[];
  blocks: readonly TimelineBlock[];
  runningSteps: ReadonlySet<string>;
  mode: TaskMode;
  onCycleMode?: () => void;
  inputRef: RefObject<HTMLTextAreaElement | null>;
  /** The box is where the keyboard lands on opening the task (not while a card waits on the user). */
  landing?: boolean;
}

type Note = { text: string; error: boolean } | null;

export function SteeringBox({ task, detail, events, blocks, runningSteps, mode, onCycleMode, inputRef, landing = true }: SteeringBoxProps) {
  const controls = useTaskControls();
  const roster = useStoreSelector((state) => state.roster);
  const storedFollowUps = useStoreSelector((state) => entryOf(state.followUps, task.id));
  const { mascot } = useTheme();
  const now = useNow(1000);
  // What is typed and what is sent belong to the task: another task, another screen or the
  // offline panel leaves both as they were.
  const steerKey = workKey('task', task.id, 'steer');
  const [text, setText, clearText] = useDraft(steerKey, '');
  const [sentNote, setSentNote, clearSentNote] = useDraft<string | null>(workKey('task', task.id, 'steer-note'), null);
  const steering = useKeyedAction(steerKey, 'Send');
  const control = useKeyedAction(taskControlKey(task.id));
  const followUpAction = useKeyedAction(workKey('task', task.id, 'follow-up'), 'Cancel follow-up');
  const busy = steering.busy || control.busy;
  const failure = steering.error ?? control.error ?? followUpAction.error;
  const note: Note = failure !== null ? { text: failure, error: true } : sentNote !== null ? { text: sentNote, error: false } : null;
  const forgetFailures = () => {
    steering.setError(null);
    control.setError(null);
    followUpAction.setError(null);
  };

  const status = taskStatus(task);
  const running = status === 'running';
  const paused = status === 'paused';
  const steps = detail?.steps ?? [];
  const identity = taskIdentity(task, steps, roster);
  const lastTool = recentTools(blocks, runningSteps, 1, now).at(-1) ?? null;
  const stats = contextStats(events);
  const runningStep = steps.find((step) => step.state === 'running' && runningSteps.has(step.id)) ?? null;
  const followUps = currentFollowUps(storedFollowUps, events);
  const model = currentModel(steps);
  const { alt } = keyTexts();
  const trimmed = text.trim();

  const taskId = task.id;
  const stop = () => {
    if (busy) return;
    forgetFailures();
    control.run(() => controls.stop(taskId), undefined, { label: 'Stop' });
  };

  const send = (when: 'now' | 'after') => {
    if (trimmed === '' || busy) return;
    const sent = text;
    const resumeAfter = paused && when === 'now';
    forgetFailures();
    clearSentNote();
    steering.run(
      async () => {
        const result = (await controls.steer(taskId, sent.trim(), when)) as { delivery?: string } | undefined;
        // Delivered: only the sent words leave the box (more may have been typed meanwhile), and a
        // failed resume is retried by Resume alone, never by sending them again.
        setText((current) => textLeftAfterSend(current, sent));
        clearText('');
        if (resumeAfter) await controls.resume(taskId);
        return result;
      },
      (result) => setSentNote(deliveryText(result?.delivery ?? 'now')),
    );
  };

  const resume = () => {
    if (busy) return;
    if (trimmed !== '') {
      send('now');
      return;
    }
    // A resume that works clears the failure of the one before.
    forgetFailures();
    clearSentNote();
    control.run(() => controls.resume(taskId), undefined, { label: 'Resume' });
  };

  // Escape on the bare page stops a running agent, unless something else took the key.
  const stopRef = useLatest(stop);
  useEffect(() => {
    if (!running) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      const target = event.target;
      if (target instanceof Element && target !== document.body) return;
      if (isEditableTarget(target)) return;
      stopRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [running, stopRef]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Escape') {
      if (!running) return;
      event.preventDefault();
      event.stopPropagation();
      stop();
    } else if (isSendEnter(event)) {
      event.preventDefault();
      send(event.altKey ? 'after' : 'now');
    }
  };

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (paused) resume();
    else send('now');
  };

  const elapsed = runningStep === null ? null : formatDuration(now - timeOf(runningStep.startedAt));
  let line;
  if (running) {
    line = (
      <>
        {mascot ? <Mascot mood="working" size={22} /> : <Dot tone="info" />}
        <span>{mascot ? `${mascotVerb(stats?.turn ?? 0)}…` : 'Working…'}</span>
        <span className="muted">
          <SafeName text={`${identity.name} is ${activityPhrase(lastTool)}`} />
          {elapsed !== null ? ` · ${elapsed}` : ''}
        </span>
        <button type="button" className="chip chip--hint" onClick={stop} disabled={busy}>
          esc to stop
        </button>
      </>
    );
  } else if (paused) {
    const after = lastTool === null ? '' : ` after ${lastTool.name}${lastTool.target !== '' ? `(${lastTool.target})` : ''}`;
    line = (
      <>
        {mascot ? <Mascot mood="paused" size={22} /> : <Dot tone="neutral" />}
        <span>
          {stoppedByYou(task) ? 'Stopped' : 'Paused'}
          <SafeName text={after} /> · by you · its work is kept
        </span>
      </>
    );
  } else {
    line = (
      <>
        <Dot tone={taskStatusTones[status].tone} />
        <span>
          {status === 'queued' ? 'Queued: starts when a worker is free' : `Waiting for you: ${taskStateInfo(task.state).label}`}
        </span>
      </>
    );
  }

  let round;
  if (paused) {
    round = <RoundButton kind="resume" label={trimmed !== '' ? 'Resume with note' : 'Resume'} disabled={busy} onClick={resume} />;
  } else if (running && trimmed === '') {
    round = <RoundButton kind="stop" label="Stop this agent" disabled={busy} onClick={stop} />;
  } else {
    round = <RoundButton kind="send" type="submit" label="Send" disabled={busy || trimmed === ''} />;
  }

  const placeholder = paused
    ? 'Say what to do differently, or resume…'
    : `${running ? 'Steer' : 'Message'} the agent… ${alt}Enter queues for after`;

  return (
    <form className="composer" aria-label="Message the agent" noValidate onSubmit={onSubmit}>
      <div className="composer__status">{line}</div>
      {followUps.length > 0 ? (
        <ul className="composer__followups" aria-label="Queued follow-ups">
          {followUps.map((followUp) => (
            <li key={followUp.id} className="composer__followup">
              <span className="pk-badge">Queued</span>
              <OutsideText as="span" text={followUp.text} />
              <button
                type="button"
                className="link-button"
                aria-label={outsideName(`Cancel queued follow-up: ${followUp.text}`)}
                disabled={busy}
                onClick={() => {
                  followUpAction.run(() => controls.cancelFollowUp(taskId, followUp.id));
                }}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <div className="composer__box">
        <textarea
          ref={inputRef}
          className="composer__input"
          data-focus-landing={landing ? '' : undefined}
          aria-label={outsideName(`Message the agent working on ${task.title}`)}
          placeholder={placeholder}
          rows={rowsFor(text, 1, 8)}
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            if (sentNote !== null) clearSentNote();
          }}
          onKeyDown={onKeyDown}
        />
        <div className="composer__bar">
          <ModeButton mode={mode} onCycle={onCycleMode} />
          {model !== null ? (
            <span className="chip" title={outsideName(model)}>
              <SafeName text={splitModelRef(model).model} />
            </span>
          ) : null}
          <span className="chip chip--hint" title="@ files, / commands, ! shell">
            @ / !
          </span>
          {note !== null ? (
            <span
              className={note.error ? 'composer__note composer__note--error' : 'composer__note'}
              role={note.error ? 'alert' : 'status'}
            >
              {note.text}
            </span>
          ) : null}
          {round}
        </div>
      </div>
    </form>
  );
}

function useLatest<T>(value: T): { readonly current: T } {
  const [ref] = useState(() => ({ current: value }));
  ref.current = value;
  return ref;
}
