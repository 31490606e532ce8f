import { makeRoute, type Route } from './route';

export function sessionRoute(route: Route): Route {
  return makeRoute({ view: 'conversation', taskId: route.taskId });
}

/** Agents and the conversation swap places; the task goes along both ways. */
export function toggleAgentsRoute(route: Route): Route {
  return route.view === 'agents' ? sessionRoute(route) : makeRoute({ view: 'agents', taskId: route.taskId });
}
