// Step labels and tones, and the four stages a task goes through with who works each.
import type { Endpoint, FinishStatus, Step, StepState, Task, TaskStateName } from '../../../records';
import { modelClass, type ModelClass } from '../../../frame';
import type { Tone } from '../../../look';

/** One of the four stages a task goes through. */
export type Stage = 'plan' | 'code' | 'checks' | 'review';

/** The four stages in order, with their labels. */
export const STAGES: readonly { stage: Stage; label: string }[] = [
  { stage: 'plan', label: 'Plan' },
  { stage: 'code', label: 'Code' },
  { stage: 'checks', label: 'Checks' },
  { stage: 'review', label: 'Review' },
];

/** The agents screen's fifth label, for a task waiting for the user. */
export const WAITING_STAGE_LABEL = 'Waiting for you';

/** Labels of step kinds; other kinds show their own name. */
export const stepKindLabels: Readonly<Record<string, string>> = {
  agent: 'Agent',
  gates: 'Gates',
  export: 'Export',
  triage: 'Triage',
  review: 'Review',
};

/** Badge tones of step states. */
export const stepStateTones: Readonly<Record<StepState, Tone>> = {
  running: 'info',
  succeeded: 'success',
  failed: 'danger',
  interrupted: 'warning',
};

/** Badge tones of a finished message's status. */
export const finishTones: Readonly<Record<FinishStatus, Tone>> = {
  completed: 'success',
  max_turns: 'warning',
  error: 'danger',
  paused: 'neutral',
};

const labelOfKind = (kind: string) => (Object.hasOwn(stepKindLabels, kind) ? stepKindLabels[kind]! : kind);

/** A step's label: its kind, and " · role" when its role differs from the kind. */
export function stepLabel(step: Pick<Step, 'kind' | 'role'>): string {
  const label = labelOfKind(step.kind);
  return step.role !== null && step.role !== step.kind ? `${label} · ${step.role}` : label;
}

/** The stage a step works in, or null. */
export function stepStage(step: Pick<Step, 'kind' | 'role'>): Stage | null {
  if (step.kind === 'gates') return 'checks';
  if (step.kind === 'review' || step.role === 'local_reviewer' || step.role === 'final_reviewer') return 'review';
  if (step.kind === 'triage' || step.role === 'triage' || step.role === 'planner') return 'plan';
  if (step.kind === 'agent') return 'code';
  return null;
}

const STATE_STAGES: Partial<Record<TaskStateName, Stage>> = {
  triaged: 'plan',
  planned: 'plan',
  plan_approval: 'plan',
  in_progress: 'code',
  checks: 'checks',
  local_review: 'review',
  claude_review: 'review',
};

/** The stage a task state belongs to, or null. */
export function stateStage(state: TaskStateName): Stage | null {
  return STATE_STAGES[state] ?? null;
}

/** Where a stage stands. */
export type StageState = 'pending' | 'active' | 'done' | 'failed';

/** One stage of a task: where it stands and who works it. */
export interface StageEntry {
  stage: Stage;
  label: string;
  state: StageState;
  who: ModelClass | 'checks' | null;
}

const PAST_LAST_STAGE: ReadonlySet<TaskStateName> = new Set(['awaiting_approval', 'shipping', 'done']);

function position(state: TaskStateName): number {
  if (PAST_LAST_STAGE.has(state)) return STAGES.length;
  const stage = stateStage(state);
  return stage === null ? -1 : STAGES.findIndex((entry) => entry.stage === stage);
}

/** The four stages of a task: the task's position wins over the outcome of earlier stages' steps. */
export function stageTrack(
  task: Pick<Task, 'state'>,
  steps: readonly Step[],
  endpoints: readonly Pick<Endpoint, 'name' | 'tags' | 'baseUrl'>[],
): StageEntry[] {
  const at = position(task.state);
  return STAGES.map(({ stage, label }, index) => {
    const own = steps.filter((step) => stepStage(step) === stage);
    const last = own.at(-1);
    let state: StageState;
    if (last?.state === 'running') state = 'active';
    else if (index < at) state = 'done';
    else if (index === at) state = 'active';
    else if (last?.state === 'succeeded') state = 'done';
    else if (last?.state === 'failed') state = 'failed';
    else if (last?.state === 'interrupted') state = 'active';
    else state = 'pending';
    let who: StageEntry['who'] = null;
    if (stage === 'checks') who = own.length > 0 ? 'checks' : null;
    else if (last !== undefined && last.model !== null) who = modelClass(last.model, endpoints);
    return { stage, label, state, who };
  });
}

/** A stage's label with who works it. */
export function stageLabel(entry: Pick<StageEntry, 'label' | 'who'>): string {
  if (entry.who === 'claude') return `${entry.label} · Claude`;
  if (entry.who === 'local') return `${entry.label} · local`;
  return entry.label;
}
