// The side panel about the agent working on a task: who it is, its controls and stages, and
// the team, terminal, diff, browser, plan and context tabs with the context meter.
import { memo, useMemo, useState } from 'react';
import type { StreamEvent, Task, TaskDetail } from '../../../records';
import { isTerminalTaskState, splitModelRef } from '../../../records';
import { currentModel, formatCount, formatDuration, modelClass, taskStatus, type ModelClass } from '../../../frame';
import { Button, EmptyState, Meter, Spinner } from '../../../look';
import { OutsideText } from '../../../shared/outside-text';
import { ErrorLine } from '../../../shared/error-line';
import { taskControlKey, useTaskControls } from '../../../shared/use-task-controls';
import { timeOf, useArtifactContent, useKeyedAction, useNow, useStoreSelector } from '../../../store';
import { Tabs } from '../../review/diff/tabs';
import { LazyDiffView } from '../lazy-diff';
import {
  canStop,
  contextLimit,
  contextStats,
  latestArtifact,
  parsePlan,
  stageTrack,
  subAgentCall,
  taskIdentity,
  terminalRows,
  toolDigest,
  toolStatus,
  toolTarget,
  toolName,
  type TimelineBlock,
} from '../model';
import { Avatar, initialOf, type AvatarTint } from './avatar';
import { PlanCard } from './plan-card';
import { StageTrack } from './stage-track';
import { TaskMenu } from './task-menu';
import { defaultWorkspaceTab, shownWorkspaceTab, workspaceTabs, type TabChoice, type WorkspaceTab } from './workspace-tabs';
import type { Outside } from '../../../shared/outside-text';
import { SafeName } from '../../../shared/safe-name';
import { outsideName } from '../../../shared/bidi';

export interface AgentWorkspaceProps {
  task: Task;
  detail: TaskDetail | null;
  events: readonly StreamEvent[];
  blocks: readonly TimelineBlock[];
  runningSteps: ReadonlySet<string>;
  onReview: () => void;
}

type ToolBlock = Extract<TimelineBlock, { kind: 'tool' }>;

function modelName(model: Outside | null): Outside | null {
  return model === null ? null : splitModelRef(model).model;
}

export function AgentWorkspace({ task, detail, events, blocks, runningSteps, onReview }: AgentWorkspaceProps) {
  const endpoints = useStoreSelector((state) => state.endpoints);
  const roster = useStoreSelector((state) => state.roster);
  const qualifications = useStoreSelector((state) => state.qualifications);
  const controls = useTaskControls();
  const now = useNow(1000);
  const [choice, setChoice] = useState<TabChoice | null>(null);
  // Pause, Stop and Resume of this task: busy and failed in every view of it, never of another task.
  const control = useKeyedAction(taskControlKey(task.id));
  const { busy, error } = control;

  const steps = detail?.steps ?? [];
  const status = taskStatus(task);
  const identity = taskIdentity(task, steps, roster);
  const model = currentModel(steps);
  const klass: ModelClass = model === null ? 'other' : modelClass(model, endpoints);
  const start = steps[0]?.startedAt ?? task.createdAt;
  const live = !isTerminalTaskState(task.state);
  const paused = task.pausedAt !== null && task.pausedAt !== undefined;
  const subAgents = blocks.filter((block): block is ToolBlock => block.kind === 'tool' && subAgentCall(block) !== null);
  const diff = latestArtifact(detail, 'diff');
  const plan = latestArtifact(detail, 'plan');
  const stats = contextStats(events);

  const offered = workspaceTabs(subAgents.length > 0);
  const tab = shownWorkspaceTab(choice, task.id, offered, defaultWorkspaceTab(subAgents.length > 0, status, diff !== null));
  // Only the last choice, for the last task shown, is kept: opening another task forgets it.
  if (choice !== null && choice.taskId !== task.id) setChoice(null);
  const choose = (id: string) => setChoice({ taskId: task.id, tab: id as WorkspaceTab });

  const act = (label: string, run: () => Promise<unknown>) => control.run(run, undefined, { label });

  let panel;
  switch (tab) {
    case 'team':
      panel = <TeamTab label={identity.label} klass={klass} model={modelName(model)} calls={subAgents} runningSteps={runningSteps} now={now} endpoints={endpoints} />;
      break;
    case 'terminal':
      panel = <TerminalTab blocks={blocks} runningSteps={runningSteps} />;
      break;
    case 'diff':
      panel =
        diff === null ? (
          <p className="task-panel__empty">No changes yet.</p>
        ) : (
          <DiffTab artifactId={diff.id} repo={task.repo} taskId={task.id} onReview={onReview} />
        );
      break;
    case 'browser':
      panel = (
        <EmptyState title="No browser yet">
          When the agent starts the app to check a UI change, its browser shows here (UI-13).
        </EmptyState>
      );
      break;
    case 'plan':
      panel = plan === null ? <p className="task-panel__empty">No plan for this session.</p> : <PlanTab artifactId={plan.id} />;
      break;
    case 'context':
      panel = <ContextTab model={model} stats={stats} blocks={blocks} />;
      break;
  }

  const limit = stats === null ? null : contextLimit(model, qualifications);
  const meterText = stats === null ? '' : limit !== null ? `${formatCount(stats.tokens)} of ${formatCount(limit)}` : `${formatCount(stats.tokens)} tokens`;

  return (
    <aside className="workspace" aria-label="Agent workspace">
      <div className="workspace__head">
        <Avatar initial={identity.initial} tint={klass} label={outsideName(identity.role)} />
        <div className="workspace__who">
          <div className="workspace__name"><SafeName text={identity.label} /></div>
          <div className="workspace__meta">
            <OutsideText as="span" text={modelName(model) ?? 'no model yet'} /> · sandbox · {formatDuration(now - timeOf(start))}
          </div>
        </div>
        {live ? (
          <div className="workspace__controls">
            {paused ? (
              <Button size="sm" disabled={busy} onClick={() => act('Resume', () => controls.resume(task.id))}>
                Resume
              </Button>
            ) : (
              <Button size="sm" disabled={busy} onClick={() => act('Pause', () => controls.pause(task.id))}>
                Pause
              </Button>
            )}
            {canStop(task) ? (
              <Button size="sm" variant="danger" disabled={busy} onClick={() => act('Stop', () => controls.stop(task.id))}>
                ■ Stop
              </Button>
            ) : null}
            <TaskMenu task={task} />
          </div>
        ) : null}
      </div>
      <ErrorLine className="workspace__error" message={error} />
      <StageTrack stages={stageTrack(task, steps, endpoints)} />
      <Tabs label="Workspace" tabs={offered} value={tab} onChange={choose} className="workspace__tabs">
        <div className="task-panel">{panel}</div>
      </Tabs>
      {stats !== null ? (
        <div className="workspace__meter">
          <div>
            Context <span>{meterText}</span>
          </div>
          {limit !== null ? <Meter value={stats.tokens / limit} label={`Context: ${meterText}`} /> : null}
          {stats.compactions > 0 ? (
            <div>Compacted {stats.compactions} {stats.compactions === 1 ? 'time' : 'times'}.</div>
          ) : null}
        </div>
      ) : null}
    </aside>
  );
}

const STATUS_WORDS = {
  ok: { word: 'done', modifier: 'ok' },
  running: { word: 'running', modifier: 'running' },
  failed: { word: 'failed', modifier: 'failed' },
  waiting: { word: 'stopped', modifier: null },
} as const;

function TeamTab({
  label,
  klass,
  model,
  calls,
  runningSteps,
  now,
  endpoints,
}: {
  label: Outside;
  klass: ModelClass;
  model: Outside | null;
  calls: readonly ToolBlock[];
  runningSteps: ReadonlySet<string>;
  now: number;
  endpoints: Parameters<typeof modelClass>[1];
}) {
  return (
    <ul className="team" aria-label="Team">
      <li className="team__member">
        <Avatar initial="L" tint={klass} label="Lead" />
        <span className="team__name">
          Lead · <SafeName text={label} />
          {model !== null ? (
            <>
              {' · '}
              <SafeName text={model} />
            </>
          ) : null}
        </span>
        <span />
        <span className="team__note">plans, writes the hard parts, decides</span>
      </li>
      {calls.map((block) => {
        const agent = subAgentCall(block)!;
        const running = runningSteps.has(block.stepId);
        const status = toolStatus(block, running);
        const tint: AvatarTint = status === 'ok' ? 'success' : agent.model !== null ? modelClass(agent.model, endpoints) : 'local';
        const word = STATUS_WORDS[status];
        return (
          <li key={block.key} className="team__member">
            <Avatar initial={initialOf(agent.kind)} tint={tint} label={outsideName(agent.kind)} />
            <span className="team__name">
              <SafeName text={agent.kind} />
              {agent.model !== null ? (
                <>
                  {' · '}
                  <SafeName text={agent.model} />
                </>
              ) : null}
            </span>
            <span className={word.modifier === null ? 'team__status' : `team__status team__status--${word.modifier}`}>{word.word}</span>
            <span className="team__note">{agent.description !== '' ? agent.description : toolDigest(block, running, now)}</span>
          </li>
        );
      })}
    </ul>
  );
}

/** The newest shell commands shown; a long session's earlier ones stay in the transcript. */
export const TERMINAL_ROWS = 30;

const TerminalTab = memo(function TerminalTab({
  blocks,
  runningSteps,
}: {
  blocks: readonly TimelineBlock[];
  runningSteps: ReadonlySet<string>;
}) {
  // Only the newest commands are read out of their calls; the rest are only counted.
  const { rows, earlier } = useMemo(() => {
    const newest: TimelineBlock[] = [];
    let count = 0;
    for (let i = blocks.length - 1; i >= 0; i--) {
      const block = blocks[i];
      if (block.kind !== 'tool' || toolName(block.call.name) !== 'Bash') continue;
      count += 1;
      if (newest.length < TERMINAL_ROWS) newest.push(block);
    }
    return { rows: terminalRows(newest.reverse(), runningSteps), earlier: count - newest.length };
  }, [blocks, runningSteps]);
  if (rows.length === 0) return <p className="task-panel__empty">No shell commands yet. Their output streams here.</p>;
  return (
    <div className="terminal" role="log" aria-label="Terminal output">
      {earlier > 0 ? <div className="terminal__row muted">{earlier} earlier commands are in the transcript.</div> : null}
      {rows.map((row) => (
        <div key={row.key} className="terminal__row">
          <span className="terminal__prompt" aria-hidden="true">
            /workspace ${' '}
          </span>
          <span className="terminal__cmd"><OutsideText as="span" text={row.command} /></span>
          {row.output !== '' ? (
            <OutsideText
              as="pre"
              className={row.status === 'failed' || row.status === 'running' ? `terminal__out terminal__out--${row.status}` : 'terminal__out'}
              text={row.output}
            />
          ) : null}
          {row.status === 'running' ? (
            <span className="terminal__cursor" role="img" aria-label="Running">
              ▌
            </span>
          ) : null}
        </div>
      ))}
    </div>
  );
});

function DiffTab({ artifactId, repo, taskId, onReview }: { artifactId: string; repo: string; taskId: string; onReview: () => void }) {
  const load = useArtifactContent(artifactId);
  return (
    <>
      <div className="task-panel__bar">
        <Button variant="primary" size="sm" onClick={onReview}>
          Review changes
        </Button>
      </div>
      {load.status === 'loading' ? (
        <Spinner label="Loading the diff" />
      ) : load.status === 'error' ? (
        <p className="tone-danger">Could not load the diff: <OutsideText as="span" text={load.error} /></p>
      ) : (
        <LazyDiffView text={load.content} repo={repo} taskId={taskId} />
      )}
    </>
  );
}

function PlanTab({ artifactId }: { artifactId: string }) {
  const load = useArtifactContent(artifactId);
  if (load.status === 'loading') return <Spinner label="Loading the plan" />;
  // A failed load says so; without this the spinner would stay for good.
  if (load.status === 'error') return <p className="tone-danger">Could not load the plan: <OutsideText as="span" text={load.error} /></p>;
  const plan = parsePlan(load.content);
  return plan === null ? <OutsideText as="pre" className="tr-pre" text={load.content} /> : <PlanCard plan={plan} />;
}

function ContextTab({
  model,
  stats,
  blocks,
}: {
  model: string | null;
  stats: ReturnType<typeof contextStats>;
  blocks: readonly TimelineBlock[];
}) {
  const files: string[] = [];
  for (const block of blocks) {
    if (block.kind !== 'tool' || toolName(block.call.name) !== 'Read') continue;
    const target = toolTarget(block);
    if (target !== '' && !files.includes(target)) files.push(target);
  }
  return (
    <div className="context-tab">
      <dl className="facts">
        <div className="facts__item">
          <dt>Model</dt>
          <dd>{model ?? 'none yet'}</dd>
        </div>
        <div className="facts__item">
          <dt>In context</dt>
          <dd>{stats === null ? 'no turns yet' : `${formatCount(stats.tokens)} tokens`}</dd>
        </div>
        <div className="facts__item">
          <dt>Turn</dt>
          <dd>{stats === null ? '–' : `${stats.turn}${stats.maxTurns !== null ? ` of ${stats.maxTurns}` : ''}`}</dd>
        </div>
        <div className="facts__item">
          <dt>Compactions</dt>
          <dd>{stats?.compactions ?? 0}</dd>
        </div>
      </dl>
      <h3 className="plan-card__heading">Files read</h3>
      {files.length === 0 ? (
        <p className="muted">None yet.</p>
      ) : (
        <ul className="context-tab__files">
          {files.map((file) => (
            <li key={file}>
              <code>{file}</code>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
