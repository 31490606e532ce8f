// Which screen the main area shows for each view.
import type { RefObject } from 'react';
import type { TaskMode } from '../records';
import { Placeholder } from '../screens/Placeholder';
import type { Route, ViewId } from './route';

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

const SCREEN_NAMES: Readonly<Record<ViewId, string>> = {
  conversation: 'Conversation',
  agents: 'Agents',
  inbox: 'Inbox',
  review: 'Review',
  models: 'Models',
  usage: 'Usage',
  guests: 'Guests',
  automations: 'Automations',
  ship: 'Builds & deploys',
  tickets: 'Tickets',
  settings: 'Settings',
  appearance: 'Themes & appearance',
  setup: 'Setup',
  code: 'Code',
};

export function RouteScreen({ route }: RouteScreenProps) {
  if (route.view === 'appearance') {
    return (
      <section className="page" aria-label="Themes and appearance">
        <header className="view-header">
          <h1>Themes &amp; appearance</h1>
        </header>
        <Placeholder name="Appearance panel" />
      </section>
    );
  }
  return <Placeholder name={SCREEN_NAMES[route.view]} />;
}
