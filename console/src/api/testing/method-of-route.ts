/** The client methods named differently from their route, or standing for two routes. */
export const methodOfRoute: Record<string, string> = {
  getArtifactContent: 'artifactContent',
  getTicketAttachment: 'ticketAttachment',
  pauseAllWorkers: 'pauseWorkers',
  pauseWorker: 'pauseWorkers',
  resumeAllWorkers: 'resumeWorkers',
  resumeWorker: 'resumeWorkers',
};
