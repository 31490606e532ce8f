// Which screen the main area shows for each view. Each screen group is its own chunk,
// fetched when its route is first shown, inside a boundary that keeps the frame alive.
import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { Spinner } from '../look/kit';
import type { ViewId } from './route';
import { ScreenBoundary } from './screen-boundary';
import type { RouteScreenProps } from './screen-props';

export type { RouteScreenProps } from './screen-props';

type Screen = LazyExoticComponent<ComponentType<RouteScreenProps>>;

let screensHeld: Promise<unknown> = Promise.resolve();

/**
 * Holds the loading of the screens until the given promise settles. The boot holds them
 * until the first frame has painted: a screen's chunk brings the records and zod, and
 * evaluating them ahead of the frame's first paint held that paint back by some 40 ms.
 * The frame paints with the screen's spinner in its place.
 */
export function holdScreensUntil(until: Promise<unknown>): void {
  const release = () => undefined;
  screensHeld = until.then(release, release);
}

// Each screen's chunk comes with the screens' half of the style sheet, once screens are
// no longer held.
const withSheet =
  (load: () => Promise<{ default: ComponentType<RouteScreenProps> }>) => () =>
    screensHeld.then(() => Promise.all([load(), import('../look/sheets/screens')])).then(([screen]) => screen);

const conversation: Screen = lazy(withSheet(() => import('../screens/conversation')));
const agents: Screen = lazy(withSheet(() => import('../screens/agents')));
const review: Screen = lazy(withSheet(() => import('../screens/review')));
const code: Screen = lazy(withSheet(() => import('../screens/code')));
const models: Screen = lazy(withSheet(() => import('../screens/models')));
const settings: Screen = lazy(withSheet(() => import('../screens/settings')));
const setup: Screen = lazy(withSheet(() => import('../screens/setup')));
const guests: Screen = lazy(withSheet(() => import('../screens/guests')));
const automations: Screen = lazy(withSheet(() => import('../screens/automations')));
const tickets: Screen = lazy(withSheet(() => import('../screens/tickets')));
const ship: Screen = lazy(withSheet(() => import('../screens/ship')));

const SCREENS: Readonly<Record<ViewId, { name: string; screen: Screen }>> = {
  conversation: { name: 'Conversation', screen: conversation },
  agents: { name: 'Agents', screen: agents },
  inbox: { name: 'Inbox', screen: agents },
  review: { name: 'Review', screen: review },
  models: { name: 'Models', screen: models },
  usage: { name: 'Usage', screen: models },
  guests: { name: 'Guests', screen: guests },
  automations: { name: 'Automations', screen: automations },
  ship: { name: 'Builds & deploys', screen: ship },
  tickets: { name: 'Tickets', screen: tickets },
  settings: { name: 'Settings', screen: settings },
  appearance: { name: 'Themes & appearance', screen: settings },
  setup: { name: 'Setup', screen: setup },
  code: { name: 'Code', screen: code },
};

export function RouteScreen(props: RouteScreenProps) {
  const { name, screen: Screen } = SCREENS[props.route.view];
  return (
    <ScreenBoundary key={props.route.view} name={name}>
      <Suspense fallback={<Spinner label={`Loading ${name}`} />}>
        <Screen {...props} />
      </Suspense>
    </ScreenBoundary>
  );
}
