import type { ApiRoutes } from '../../src/api';
import { guestSideRoutes } from '../../src/api/routes';

// The one list of contract routes the stand-in leaves unserved on purpose, each with its
// reason. Every other route of the console's route table must be served (contract-served.test.ts).

const NOT_CALLED = 'no screen of the console calls it';
const GUEST_SIDE = "a guest's own route: the console has no method for it, a guest's page calls it";

export const UNSERVED: Partial<Record<keyof typeof ApiRoutes, string>> = {
  restartSupervisor: NOT_CALLED,
  checkImageRelease: NOT_CALLED,
  updateImages: NOT_CALLED,
  listSchedules: NOT_CALLED,
  getMe: NOT_CALLED,
  listEgress: NOT_CALLED,
  startClaudeLogin: `${NOT_CALLED}: the console signs in to Claude through the browser login`,
  clearProjectCache: NOT_CALLED,
  getCodeIndex: NOT_CALLED,
  refreshCodeIndex: NOT_CALLED,
  searchCodeIndex: NOT_CALLED,
  listKnowledge: NOT_CALLED,
  listKnowledgeSuggestions: NOT_CALLED,
  dismissKnowledgeSuggestion: NOT_CALLED,
  cloneNamedWorker: NOT_CALLED,
  getGuest: `${NOT_CALLED}: the guests screen reads them all through listGuests`,
  updateGuest: NOT_CALLED,
  getSharing: `${NOT_CALLED}: listGuests brings the sharing state`,
  addMailbox: NOT_CALLED,
  getBuild: `${NOT_CALLED}: the ship screen reads the lists`,
  createBuild: NOT_CALLED,
  getDeployment: `${NOT_CALLED}: the ship screen reads the lists`,
  createDeployment: NOT_CALLED,
  addMcpServer: NOT_CALLED,
  getTicketAttachment: NOT_CALLED,
  ...Object.fromEntries(Object.keys(guestSideRoutes).map((id) => [id, GUEST_SIDE])),
};
