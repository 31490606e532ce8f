// What the screens use from the frame: routes, formatters, task helpers and the shell endpoints.
export { VIEW_IDS, buildRoute, codeRoute, goToHash, makeRoute, parseRoute, sameRoute } from './route';
export type { CodeLocation, Route, RouteInput, ViewId } from './route';
export { navigateTo, useHashRoute } from './use-hash-route';
export {
  clipLine,
  collapseSpace,
  countdownTo,
  cutText,
  formatAgo,
  formatBytes,
  formatClock,
  formatWhen,
  formatCount,
  formatCountdown,
  formatDuration,
  formatMoney,
  formatPercent,
  usageWindowName,
} from './format';
export { currentModel, isBudgetPaused, sessionCost, taskStatus, taskStatusTones } from './task-status';
export type { TaskStatus } from './task-status';
export { CLAUDE_API_DOMAIN, endpointClass, isClaudeApiUrl, isPrivateHost, modelClass } from './model-class';
export type { ModelClass } from './model-class';
export { getShellStatus, insideShell, listenShellCommand, shellMarker, startShellSupervisor } from './shell';
export type { SupervisorStatus } from './shell';
export { ShellStartPanel } from './shell-start-panel';
export { findCommand, paletteResults } from './palette/commands';
export type { Command, CommandAction, CommandTarget, PaletteResult } from './palette/commands';
export { sessionAge, sessionGroups, sessionOrder } from './sidebar/sessions';
