// What the frame hands to the screen of the current route.
import type { RefObject } from 'react';
import type { TaskMode } from '../records';
import type { Route } from './route';

export interface RouteScreenProps {
  route: Route;
  navigate: (route: Route) => void;
  openTask: (taskId: string) => void;
  promptRef: RefObject<HTMLTextAreaElement | null>;
  mode: TaskMode;
  onCycleMode: () => void;
  /** Back to the conversation of the route's task. */
  backToSession: () => void;
}
