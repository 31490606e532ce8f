// The conversation of a task rebuilt from the task, its detail and its events.
import type { AgentMessage, Approval, Artifact, StreamEvent, Step, Task, TaskDetail } from '../../../records';
import { timeOf } from '../../../store';
import type { TimelineBlock, ToolBlock } from './blocks';

interface StepProgress {
  maxTurns: number | null;
  usage: Map<number, { inputTokens: number; outputTokens: number }>;
  finished: boolean;
  lastText: string | null;
}

const WEIGHTS: Partial<Record<TimelineBlock['kind'], number>> = { prompt: -2, step: -1, approval: 1 };
const weightOf = (block: TimelineBlock) => WEIGHTS[block.kind] ?? 0;

/** Ascending by time, then by weight, then by position: the same inputs always give the same order. */
export function orderBlocks(blocks: readonly TimelineBlock[]): TimelineBlock[] {
  const keyed = blocks.map((block, index) => ({ block, index, time: timeOf(block.at), weight: weightOf(block) }));
  keyed.sort((a, b) => {
    if (a.time !== b.time) return a.time < b.time ? -1 : 1;
    if (a.weight !== b.weight) return a.weight - b.weight;
    return a.index - b.index;
  });
  return keyed.map((entry) => entry.block);
}

const thousands = (n: number) => n.toLocaleString('en-US');

/** The note a compaction leaves in the conversation. */
export function compactionNote(message: Extract<AgentMessage, { type: 'compacted' }>): string {
  const sizes =
    message.afterTokens === undefined
      ? `from ${thousands(message.beforeTokens)} tokens`
      : `${thousands(message.beforeTokens)} → ${thousands(message.afterTokens)} tokens`;
  const missed = message.probe === 'failed' ? '; the resume check missed something, so more was kept' : '';
  return `Context compacted (${sizes})${missed}`;
}

/** A known record is replaced only while it is still in motion, so an older event never undoes a later state. */
function keepLatest<T extends { id: string }>(map: Map<string, T>, record: T, moving: (known: T) => boolean): void {
  const known = map.get(record.id);
  if (known === undefined || moving(known)) map.set(record.id, record);
}

/** The ordered blocks of a task's conversation. */
export function buildTimeline({
  task,
  detail,
  events,
}: {
  task: Task;
  detail: TaskDetail | null;
  events: readonly StreamEvent[];
}): TimelineBlock[] {
  const steps = new Map<string, Step>((detail?.steps ?? []).map((step) => [step.id, step]));
  const artifacts = new Map<string, Artifact>((detail?.artifacts ?? []).map((artifact) => [artifact.id, artifact]));
  const approvals = new Map<string, Approval>((detail?.approvals ?? []).map((approval) => [approval.id, approval]));
  const progress = new Map<string, StepProgress>();
  const calls = new Map<string, ToolBlock>();
  const blocks: TimelineBlock[] = [{ kind: 'prompt', key: 'prompt', at: task.createdAt, task }];
  let stateSeen = false;

  const progressOf = (stepId: string): StepProgress => {
    let entry = progress.get(stepId);
    if (entry === undefined) {
      entry = { maxTurns: null, usage: new Map(), finished: false, lastText: null };
      progress.set(stepId, entry);
    }
    return entry;
  };

  for (const event of events) {
    switch (event.type) {
      case 'task.state_changed':
        blocks.push({
          kind: 'state',
          key: `state:${event.seq}`,
          at: event.at,
          from: event.data.from,
          to: event.data.to,
          reason: event.data.reason,
        });
        stateSeen = true;
        break;
      case 'step.started':
      case 'step.finished':
        keepLatest(steps, event.data.step, (known) => known.state === 'running');
        break;
      case 'artifact.added':
        artifacts.set(event.data.artifact.id, event.data.artifact);
        break;
      case 'approval.requested':
      case 'approval.decided':
        keepLatest(approvals, event.data.approval, (known) => known.status === 'pending');
        break;
      case 'step.progress': {
        const { stepId, message } = event.data;
        const state = progressOf(stepId);
        const base = { key: `${stepId}:${event.seq}`, at: event.at, stepId };
        switch (message.type) {
          case 'started':
            state.maxTurns = message.maxTurns;
            break;
          case 'assistant': {
            const text = message.text.trim();
            if (text === '') break;
            state.lastText = text;
            blocks.push({ ...base, kind: 'assistant', text: message.text });
            break;
          }
          case 'tool_call': {
            const block: ToolBlock = { ...base, kind: 'tool', call: message, result: null };
            calls.set(`${stepId}:${message.id}`, block);
            blocks.push(block);
            break;
          }
          case 'tool_result': {
            const block = calls.get(`${stepId}:${message.id}`);
            if (block !== undefined) block.result = message;
            break;
          }
          case 'usage':
            state.usage.set(message.turn, { inputTokens: message.inputTokens, outputTokens: message.outputTokens });
            break;
          case 'rate_limit':
            if (message.status !== 'allowed') blocks.push({ ...base, kind: 'rate_limit', message });
            break;
          case 'review':
            state.lastText = message.summary.trim();
            blocks.push({ ...base, kind: 'review', message });
            break;
          case 'steer':
            blocks.push({ ...base, kind: 'steer', text: message.text });
            break;
          case 'question':
            blocks.push({ ...base, kind: 'question', text: message.text });
            break;
          case 'compacted':
            blocks.push({ ...base, kind: 'note', text: compactionNote(message) });
            break;
          case 'finished':
            state.finished = true;
            blocks.push({ ...base, kind: 'finished', message, showSummary: message.summary.trim() !== state.lastText });
            break;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }

  for (const step of steps.values()) {
    const state = progress.get(step.id);
    const live = { inputTokens: 0, outputTokens: 0 };
    for (const usage of state?.usage.values() ?? []) {
      live.inputTokens += usage.inputTokens;
      live.outputTokens += usage.outputTokens;
    }
    blocks.push({ kind: 'step', key: `step:${step.id}`, at: step.startedAt, step, maxTurns: state?.maxTurns ?? null, live });
  }

  for (const artifact of artifacts.values()) {
    const base = { key: `artifact:${artifact.id}`, at: artifact.createdAt, artifact };
    switch (artifact.kind) {
      case 'brief':
        break;
      case 'diff':
        blocks.push({ ...base, kind: 'diff' });
        break;
      case 'gates':
        blocks.push({ ...base, kind: 'gates' });
        break;
      case 'walkthrough':
        // A step whose finished message arrived already shows its summary there.
        if (artifact.stepId === null || progress.get(artifact.stepId)?.finished !== true) {
          blocks.push({ ...base, kind: 'summary' });
        }
        break;
      default:
        blocks.push({ ...base, kind: 'artifact' });
    }
  }

  for (const approval of approvals.values()) {
    blocks.push({ kind: 'approval', key: `approval:${approval.id}`, at: approval.createdAt, approval });
  }

  if (!stateSeen && task.state !== 'inbox') {
    blocks.push({
      kind: 'state',
      key: 'state:current',
      at: task.updatedAt,
      from: null,
      to: task.state,
      reason: task.stateReason,
    });
  }
  return orderBlocks(blocks);
}

/** The ids of the steps whose block shows them running. */
export function runningStepIds(blocks: readonly TimelineBlock[]): Set<string> {
  const ids = new Set<string>();
  for (const block of blocks) if (block.kind === 'step' && block.step.state === 'running') ids.add(block.step.id);
  return ids;
}
