import { Badge } from '../look';
import { OutsideText, type Outside } from './outside-text';

/** A failed task's failure, read first: the word and the reason, in the danger tone. */
export function TaskFailure({ reason, className }: { reason: Outside | null; className?: string }) {
  return (
    <p className={className === undefined ? 'task-failure' : `task-failure ${className}`}>
      <Badge tone="danger">Failed</Badge>
      <OutsideText as="span" className="task-failure__reason" text={reason !== null && reason.trim() !== '' ? reason : 'The task failed.'} />
    </p>
  );
}
