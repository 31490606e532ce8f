import type { RouteScreenProps } from '../../frame/screen-props';
import { ConversationView } from './conversation-view';

export default function ConversationScreen({ route, navigate, openTask, promptRef, mode, onCycleMode }: RouteScreenProps) {
  return (
    <ConversationView
      taskId={route.taskId}
      onCreated={(task) => openTask(task.id)}
      promptRef={promptRef}
      mode={mode}
      onCycleMode={onCycleMode}
      navigate={navigate}
    />
  );
}
