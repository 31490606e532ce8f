import { automationRoutes, shipRoutes } from './automation-routes';
import { claudeRoutes } from './claude-routes';
import { extensionRoutes } from './extension-routes';
import { guestSideRoutes, sharingRoutes } from './guest-routes';
import { modelRoutes, repoRoutes } from './model-routes';
import { systemRoutes } from './system-routes';
import { approvalRoutes, taskRoutes } from './task-routes';
import { ticketRoutes } from './ticket-routes';
import { workerRoutes } from './worker-routes';

export { extensionRoutes } from './extension-routes';
export { ticketRoutes } from './ticket-routes';
export { guestSideRoutes } from './guest-routes';
export { CREATE_TASK_BODY_LIMIT } from './task-routes';
export { TEST_AUTOMATION_BODY_LIMIT } from './automation-routes';

/** Every route of the Supervisor API, keyed by route id. */
export const ApiRoutes = {
  ...systemRoutes,
  ...taskRoutes,
  ...approvalRoutes,
  ...claudeRoutes,
  ...modelRoutes,
  ...repoRoutes,
  ...workerRoutes,
  ...sharingRoutes,
  ...guestSideRoutes,
  ...automationRoutes,
  ...shipRoutes,
  ...extensionRoutes,
  ...ticketRoutes,
};
export type ApiRoutes = typeof ApiRoutes;
export type RouteId = keyof ApiRoutes;
