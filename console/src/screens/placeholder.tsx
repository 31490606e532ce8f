import type { ViewId } from '../frame/route';

const TITLES: Readonly<Record<ViewId, string>> = {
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

/** Stands in for a screen that is not built yet, naming it so the route can be checked. */
export function Placeholder({ view }: { view: ViewId }) {
  const name = TITLES[view];
  return (
    <section className="page placeholder" aria-label={name}>
      <header className="view-header">
        <h1>{name}</h1>
      </header>
      <p className="section-body muted">This screen is on its way.</p>
    </section>
  );
}
