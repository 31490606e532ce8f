// Says politely that an approval arrived, wherever the focus is: the card itself never takes
// the focus from a box the user is typing in.
import { useEffect, useRef, useState } from 'react';
import type { Approval, Task } from '../records';
import { useStoreSelector } from '../store';
import type { Outside } from '../shared/outside-text';

/** The words for approvals that were not pending before; empty when none is new. */
export function arrivedText(arrived: readonly Approval[], tasks: readonly Task[]): Outside {
  if (arrived.length === 0) return '';
  if (arrived.length > 1) return `${arrived.length} approvals need you`;
  const title = tasks.find((task) => task.id === arrived[0].taskId)?.title;
  return title === undefined ? 'An approval needs you' : `An approval needs you: ${title}`;
}

export function ApprovalAnnouncer() {
  const approvals = useStoreSelector((state) => state.approvals);
  const tasks = useStoreSelector((state) => state.tasks);
  const online = useStoreSelector((state) => state.status === 'online');
  const seen = useRef<Set<string> | null>(null);
  const [text, setText] = useState('');

  useEffect(() => {
    const pending = approvals.filter((approval) => approval.status === 'pending');
    // The approvals already there when the console opened are shown, not announced.
    if (seen.current === null) {
      if (online) seen.current = new Set(pending.map((approval) => approval.id));
      return;
    }
    const known = seen.current;
    const arrived = pending.filter((approval) => !known.has(approval.id));
    for (const approval of arrived) known.add(approval.id);
    if (arrived.length > 0) setText(arrivedText(arrived, tasks));
  }, [approvals, tasks, online]);

  return (
    <div className="pk-sr-only" role="status" aria-live="polite" aria-label="Approvals">
      {text}
    </div>
  );
}
