// The blocks of a task's timeline: one kind per thing the conversation shows.
import type { AgentMessage, Approval, Artifact, Step, Task, TaskStateName } from '../../../records';

type Message<Type extends AgentMessage['type']> = Extract<AgentMessage, { type: Type }>;

interface BlockBase {
  /** Unique within the timeline and stable across rebuilds. */
  key: string;
  /** Date-time text the block is ordered by. */
  at: string;
}

export type PromptBlock = BlockBase & { kind: 'prompt'; task: Task };
export type StateBlock = BlockBase & { kind: 'state'; from: TaskStateName | null; to: TaskStateName; reason: string | null };
export type StepBlock = BlockBase & {
  kind: 'step';
  step: Step;
  maxTurns: number | null;
  live: { inputTokens: number; outputTokens: number };
};
export type AssistantBlock = BlockBase & { kind: 'assistant'; stepId: string; text: string };
export type ToolBlock = BlockBase & {
  kind: 'tool';
  stepId: string;
  call: Message<'tool_call'>;
  result: Message<'tool_result'> | null;
};
export type RateLimitBlock = BlockBase & { kind: 'rate_limit'; stepId: string; message: Message<'rate_limit'> };
export type ReviewBlock = BlockBase & { kind: 'review'; stepId: string; message: Message<'review'> };
export type SteerBlock = BlockBase & { kind: 'steer'; stepId: string; text: string };
export type QuestionBlock = BlockBase & { kind: 'question'; stepId: string; text: string };
export type NoteBlock = BlockBase & { kind: 'note'; stepId: string; text: string };
export type FinishedBlock = BlockBase & {
  kind: 'finished';
  stepId: string;
  message: Message<'finished'>;
  showSummary: boolean;
};
export type ArtifactBlock = BlockBase & { kind: 'diff' | 'gates' | 'summary' | 'artifact'; artifact: Artifact };
export type ApprovalBlock = BlockBase & { kind: 'approval'; approval: Approval };

/** One entry of a task's conversation. */
export type TimelineBlock =
  | PromptBlock
  | StateBlock
  | StepBlock
  | AssistantBlock
  | ToolBlock
  | RateLimitBlock
  | ReviewBlock
  | SteerBlock
  | QuestionBlock
  | NoteBlock
  | FinishedBlock
  | ArtifactBlock
  | ApprovalBlock;

export type TimelineBlockKind = TimelineBlock['kind'];

/** Every block kind, in the order of the table above. */
export const TIMELINE_BLOCK_KINDS: readonly TimelineBlockKind[] = [
  'prompt', 'state', 'step', 'assistant', 'tool', 'rate_limit', 'review', 'steer', 'question', 'note', 'finished',
  'diff', 'gates', 'summary', 'artifact', 'approval',
];
