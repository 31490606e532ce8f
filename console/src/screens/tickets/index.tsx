import type { RouteScreenProps } from '../../frame/screen-props';
import { makeRoute } from '../../frame/route';
import { TicketDetailView } from './ticket-detail';
import { TicketsListView } from './tickets-list';

export default function TicketsView({ route, navigate, openTask }: RouteScreenProps) {
  const open = (ticket: string | null) => navigate(makeRoute({ view: 'tickets', taskId: route.taskId, ticket }));
  if (route.ticket !== null) return <TicketDetailView key={route.ticket} id={route.ticket} onBack={() => open(null)} openTask={openTask} />;
  return <TicketsListView onOpen={open} />;
}
