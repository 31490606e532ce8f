// A task's conversation rebuilt from values, and the small pure functions that describe a task.
export { TIMELINE_BLOCK_KINDS } from './blocks';
export type {
  ApprovalBlock,
  ArtifactBlock,
  AssistantBlock,
  FinishedBlock,
  NoteBlock,
  PromptBlock,
  QuestionBlock,
  RateLimitBlock,
  ReviewBlock,
  StateBlock,
  SteerBlock,
  StepBlock,
  TimelineBlock,
  TimelineBlockKind,
  ToolBlock,
} from './blocks';
export { buildTimeline, compactionNote, orderBlocks, runningStepIds } from './timeline';
export {
  activityPhrase,
  argsTarget,
  lineCount,
  prettyArgs,
  recentTools,
  subAgentCall,
  terminalRows,
  todoItems,
  toolDigest,
  toolName,
  toolStatus,
  toolStatusTones,
  toolTarget,
} from './tools';
export type { TerminalRow, TodoItem, ToolRow, ToolStatus } from './tools';
export { contextLimit, contextStats, currentFollowUps, latestFollowUps } from './context';
export type { ContextStats } from './context';
export {
  PLAN_DESCRIPTIONS,
  answerArtifact,
  compareTimes,
  findingLocation,
  latestArtifact,
  parseGates,
  parsePlan,
  parseReviewVerdict,
  planSections,
} from './artifacts';
export type { Plan, PlanSection } from './artifacts';
export {
  STAGES,
  WAITING_STAGE_LABEL,
  finishTones,
  stageLabel,
  stageTrack,
  stateStage,
  stepKindLabels,
  stepLabel,
  stepStage,
  stepStateTones,
} from './stages';
export type { Stage, StageEntry, StageState } from './stages';
export { canStop, stoppableStates, stoppedByYou, taskIdentity, taskLink } from './identity';
export type { TaskIdentity, TaskLink } from './identity';
export { presetPicture, presetPictures } from '../../../shared/preset-pictures';
export type { PresetPicture, PresetStep, PresetWho } from '../../../shared/preset-pictures';
