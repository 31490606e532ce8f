// The words of the timeline's lane kinds: the four stages and the wait for the user.
import { STAGES, WAITING_STAGE_LABEL, type Stage } from '../conversation/model';

export type LaneKind = Stage | 'waiting';

export const laneKindLabels: Readonly<Record<LaneKind, string>> = {
  ...(Object.fromEntries(STAGES.map(({ stage, label }) => [stage, label])) as Record<Stage, string>),
  waiting: WAITING_STAGE_LABEL,
};
