// Small records and events for the model's tables.
import type { AgentMessage, Approval, Artifact, StreamEvent, Step, Task, TaskDetail } from '../../../../records';
import { approvalFixture, artifactFixture, stepFixture, taskFixture } from '../../../../records/test-fixtures/tasks';
import type { ToolBlock } from '../blocks';

/** A time n seconds after a fixed start. */
export const at = (seconds: number) => new Date(Date.UTC(2026, 2, 1, 12, 0, seconds)).toISOString();

export const task = (extra: Partial<Task> = {}): Task => ({ ...(taskFixture as unknown as Task), createdAt: at(0), updatedAt: at(30), ...extra });
export const step = (extra: Partial<Step> = {}): Step => ({ ...(stepFixture as unknown as Step), startedAt: at(1), ...extra });
export const artifact = (extra: Partial<Artifact> = {}): Artifact => ({ ...(artifactFixture as unknown as Artifact), createdAt: at(5), ...extra });
export const approval = (extra: Partial<Approval> = {}): Approval => ({ ...(approvalFixture as unknown as Approval), createdAt: at(6), ...extra });
export const detail = (extra: Partial<TaskDetail> = {}): TaskDetail => ({ task: task(), steps: [], artifacts: [], approvals: [], ...extra });

let seq = 0;
/** A stream event with the next seq at the given second. */
export function ev<Type extends StreamEvent['type']>(type: Type, seconds: number, data: Extract<StreamEvent, { type: Type }>['data']): StreamEvent {
  seq += 1;
  return { seq, at: at(seconds), type, data } as StreamEvent;
}

export const progress = (seconds: number, message: AgentMessage, stepId = 's1') =>
  ev('step.progress', seconds, { taskId: 't1', stepId, message });

/** A tool block as the timeline builds it. */
export function toolBlock(name: string, args: unknown, result: { ok: boolean; preview: string } | null = null, seconds = 2): ToolBlock {
  const text = typeof args === 'string' ? args : JSON.stringify(args);
  return {
    kind: 'tool',
    key: `s1:${seconds}`,
    at: at(seconds),
    stepId: 's1',
    call: { type: 'tool_call', turn: 1, id: 'c1', name, args: text },
    result: result === null ? null : { type: 'tool_result', turn: 1, id: 'c1', name, ...result },
  };
}
