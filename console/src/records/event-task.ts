// Reads validated events only, so it needs their types but none of their schemas.
import type { StreamEvent } from './events';

/** The task an event belongs to, or nothing; the store buffers events per task by it. */
export function eventTaskId(event: StreamEvent): string | undefined {
  switch (event.type) {
    case 'task.created':
    case 'task.updated':
      return event.data.task.id;
    case 'task.state_changed':
    case 'task.paused':
    case 'task.resumed':
    case 'task.follow_ups':
    case 'step.progress':
    case 'guest.claude_call':
      return event.data.taskId;
    case 'budget.threshold':
      return event.data.taskId ?? undefined;
    case 'step.started':
    case 'step.finished':
      return event.data.step.taskId;
    case 'artifact.added':
      return event.data.artifact.taskId;
    case 'approval.requested':
    case 'approval.decided':
      return event.data.approval.taskId;
    case 'egress.decision':
      return event.data.record.taskId ?? undefined;
    case 'build.changed':
      return event.data.build.taskId;
    case 'deploy.changed':
      return event.data.deployment.taskId;
    default:
      return undefined;
  }
}
