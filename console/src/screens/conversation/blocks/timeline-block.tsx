// One row of the transcript per timeline block.
import { memo } from 'react';
import type { Task } from '../../../records';
import {
  countdownTo,
  formatClock,
  formatCount,
  formatDuration,
  formatMoney,
  formatPercent,
  modelClass,
  usageWindowName,
} from '../../../frame';
import { Badge, ModelChip } from '../../../look';
import { OutsideText, SafeName } from '../../../shared';
import { ApprovalCard } from '../../approvals';
import { taskStateInfo, timeOf, useNow, useStoreSelector } from '../../../store';
import { finishTones, stepLabel, stepStateTones, type TimelineBlock as Block } from '../model';
import { ArtifactRow, DiffRow, GatesRow, SummaryRow } from './artifact-rows';
import { Result, Row, RowBoundary } from './row';
import { ToolRow } from './tool-row';

export interface TimelineBlockProps {
  block: Block;
  runningSteps: ReadonlySet<string>;
  task: Task;
  onReview?: () => void;
}

type Of<K extends Block['kind']> = Extract<Block, { kind: K }>;

function PromptRow({ task }: { task: Task }) {
  return (
    <div className="bubble bubble--user" aria-label="Task request">
      <OutsideText as="span" text={task.prompt} />
      {task.checks.length > 0 ? (
        <ul className="todos" aria-label="Acceptance checks">
          {task.checks.map((check, index) => (
            <li key={index}>
              Check: <code><SafeName text={check} /></code>
            </li>
          ))}
        </ul>
      ) : null}
      <div className="bubble__meta">
        <SafeName text={task.repo} /> · P{task.priority} · {formatClock(task.createdAt)}
      </div>
    </div>
  );
}

function StateRow({ block }: { block: Of<'state'> }) {
  const info = taskStateInfo(block.to);
  return (
    <Row glyph="·" tone={info.tone}>
      <span className="tl__time">
        {info.label}
        {block.reason ? <OutsideText as="span" text={` · ${block.reason}`} /> : ''} · {formatClock(block.at)}
      </span>
    </Row>
  );
}

function StepRow({ block, running }: { block: Of<'step'>; running: boolean }) {
  const endpoints = useStoreSelector((state) => state.endpoints);
  const { step } = block;
  const counts = running ? block.live : step;
  const parts: string[] = [];
  if (counts.inputTokens > 0 || counts.outputTokens > 0) {
    parts.push(`${formatCount(counts.inputTokens)} in`, `${formatCount(counts.outputTokens)} out`);
  }
  if (step.costUsd > 0) parts.push(formatMoney(step.costUsd));
  if (running && block.maxTurns !== null) parts.push(`max ${block.maxTurns} turns`);
  parts.push(
    step.endedAt !== null ? formatDuration(timeOf(step.endedAt) - timeOf(step.startedAt)) : formatClock(step.startedAt),
  );
  return (
    <div>
      <h3 className="tl-step">
        <span className="tl-step__name">{stepLabel(step)}</span>
        {step.model !== null ? <ModelChip kind={modelClass(step.model, endpoints)} model={step.model} /> : null}
        <Badge tone={stepStateTones[step.state]}>{step.state}</Badge>
        <span className="tl-step__meta">{parts.join(' · ')}</span>
      </h3>
      {step.error !== null ? <OutsideText className="tone-danger" text={step.error} /> : null}
    </div>
  );
}

function RateLimitRow({ block }: { block: Of<'rate_limit'> }) {
  const now = useNow(1000);
  const { message } = block;
  const rejected = message.status === 'rejected';
  const parts: string[] = [];
  if (message.window !== null) parts.push(`${usageWindowName(message.window)} window`);
  if (message.utilization !== null) parts.push(`${formatPercent(message.utilization)} used`);
  const countdown = countdownTo(message.resetAt, now);
  if (countdown !== null) parts.push(`${rejected ? 'resumes' : 'resets'} in ${countdown}`);
  return (
    <Row glyph="⏸" tone={rejected ? 'warning' : 'info'}>
      {rejected ? 'Usage limit reached; paused' : 'Approaching the usage limit'}
      {parts.length > 0 ? ` · ${parts.join(' · ')}` : ''}
    </Row>
  );
}

function ReviewRow({ block }: { block: Of<'review'> }) {
  const { message } = block;
  const approved = message.verdict === 'approve';
  return (
    <Row tone={approved ? 'success' : 'warning'}>
      <div className="tr-review">
        <div className="tr-review__head">{approved ? 'Review: approved' : 'Review: changes requested'}</div>
        <OutsideText className="tr-text" text={message.summary} />
        {message.comments.length > 0 ? (
          <ul className="tr-review__list" aria-label="Review comments">
            {message.comments.map((comment, index) => (
              <li key={index}>
                {comment.file !== undefined ? (
                  <code>
                    <SafeName text={comment.file} />
                    {comment.line !== undefined ? `:${comment.line}` : ''}
                  </code>
                ) : null}{' '}
                <OutsideText as="span" className="tr-text" text={comment.comment} />
              </li>
            ))}
          </ul>
        ) : null}
      </div>
    </Row>
  );
}

function FinishedRow({ block }: { block: Of<'finished'> }) {
  const { message } = block;
  const status = message.status.replace('_', ' ');
  return (
    <Row tone={finishTones[message.status]}>
      {block.showSummary ? <OutsideText className="tr-text" text={message.summary.trim() === '' ? '(no summary)' : message.summary} /> : null}
      {message.error !== undefined ? <OutsideText className="tone-danger" text={message.error} /> : null}
      <Result>
        {status} · {message.turns} turns · {formatCount(message.usage.inputTokens)} in ·{' '}
        {formatCount(message.usage.outputTokens)} out
        {message.costUsd !== undefined ? ` · ${formatMoney(message.costUsd)}` : ''}
      </Result>
    </Row>
  );
}

function BlockRow({ block, running, task, onReview }: { block: Block; running: boolean; task: Task; onReview?: () => void }) {
  switch (block.kind) {
    case 'prompt':
      return <PromptRow task={task} />;
    case 'state':
      return <StateRow block={block} />;
    case 'step':
      return <StepRow block={block} running={running} />;
    case 'assistant':
      return (
        <Row>
          <OutsideText className="tr-text" text={block.text} />
        </Row>
      );
    case 'tool':
      return <ToolRow block={block} running={running} />;
    case 'rate_limit':
      return <RateLimitRow block={block} />;
    case 'review':
      return <ReviewRow block={block} />;
    case 'steer':
      return (
        <div className="bubble bubble--user" aria-label="Your message">
          {block.text}
          <div className="bubble__meta">sent while it worked · {formatClock(block.at)}</div>
        </div>
      );
    case 'question':
      return (
        <Row glyph="?" tone="warning">
          <div className="tr-question" aria-label="The agent asks">
            <strong>The agent asks:</strong> <OutsideText as="span" text={block.text} />
          </div>
        </Row>
      );
    case 'note':
      return (
        <Row glyph="·">
          <span className="muted">{block.text}</span>
        </Row>
      );
    case 'finished':
      return <FinishedRow block={block} />;
    case 'diff':
      return <DiffRow artifact={block.artifact} repo={task.repo} taskId={task.id} onReview={onReview} />;
    case 'gates':
      return <GatesRow artifact={block.artifact} />;
    case 'summary':
      return <SummaryRow artifact={block.artifact} />;
    case 'artifact':
      return <ArtifactRow artifact={block.artifact} />;
    case 'approval':
      return <ApprovalCard approval={block.approval} />;
    default:
      return (
        <Row glyph="·">
          <span className="muted">{String((block as { kind?: unknown }).kind)}</span>
        </Row>
      );
  }
}

/** Whether the block's step is running. */
export function blockRunning(block: Block, runningSteps: ReadonlySet<string>): boolean {
  if (block.kind === 'step') return runningSteps.has(block.step.id);
  return 'stepId' in block && typeof block.stepId === 'string' && runningSteps.has(block.stepId);
}

function shallowSame(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  const keysA = Object.keys(a);
  if (keysA.length !== Object.keys(b).length) return false;
  return keysA.every((key) => Object.is((a as Record<string, unknown>)[key], (b as Record<string, unknown>)[key]));
}

/** Rebuilt blocks that hold the same records render nothing new. */
export function sameBlock(a: Block, b: Block): boolean {
  if (a === b) return true;
  const keysA = Object.keys(a);
  if (keysA.length !== Object.keys(b).length) return false;
  const recordA = a as unknown as Record<string, unknown>;
  const recordB = b as unknown as Record<string, unknown>;
  return keysA.every((key) => shallowSame(recordA[key], recordB[key]));
}

interface RowProps {
  block: Block;
  running: boolean;
  task: Task;
  onReview?: () => void;
}

export const TimelineRow = memo(
  function TimelineRow(props: RowProps) {
    return (
      <RowBoundary>
        <BlockRow {...props} />
      </RowBoundary>
    );
  },
  (prev, next) =>
    prev.running === next.running &&
    prev.onReview === next.onReview &&
    sameBlock(prev.block, next.block) &&
    (prev.task === next.task || (prev.block.kind !== 'prompt' && prev.block.kind !== 'diff')),
);

export function TimelineBlock({ block, runningSteps, task, onReview }: TimelineBlockProps) {
  return <TimelineRow block={block} running={blockRunning(block, runningSteps)} task={task} onReview={onReview} />;
}
