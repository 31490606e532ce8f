import { Badge } from '../look';

/** A failed task's failure, read first: the word and the reason, in the danger tone. */
export function TaskFailure({ reason, className }: { reason: string | null; className?: string }) {
  return (
    <p className={className === undefined ? 'task-failure' : `task-failure ${className}`}>
      <Badge tone="danger">Failed</Badge>
      <span className="task-failure__reason">{reason !== null && reason.trim() !== '' ? reason : 'The task failed.'}</span>
    </p>
  );
}
