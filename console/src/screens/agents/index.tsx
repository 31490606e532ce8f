import { useCallback } from 'react';
import type { RouteScreenProps } from '../../frame/screen-props';
import type { Task } from '../../records';
import { AgentsView } from './agents-view';
import { InboxView } from './inbox-view';

/** The agents screen (also reached as /mission) and the inbox. */
export default function AgentsScreen({ route, navigate, openTask }: RouteScreenProps) {
  const onOpenTask = useCallback((task: Task) => openTask(task.id), [openTask]);
  return route.view === 'inbox' ? (
    <InboxView onOpenTask={onOpenTask} />
  ) : (
    <AgentsView onOpenTask={onOpenTask} navigate={navigate} />
  );
}
