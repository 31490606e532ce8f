import type { z } from 'zod';
import { API_BASE_PATH } from '../records';
import { readConnection, type ApiConnection, type FetchLike, type WebSocketFactory } from './connection';
import { toApiError } from './errors';
import { buildPath, buildQuery, type PathParams, type QueryRecord } from './request-parts';
import type { RouteDef } from './route-def';
import { ApiRoutes as R, type ApiRoutes, type RouteId } from './routes';
import { openEventStream, type StreamHandle, type SubscribeOptions } from './subscribe';

export interface CallArgs {
  params?: PathParams;
  query?: QueryRecord;
  body?: unknown;
}

/** The request body a route takes, as callers write it. */
export type BodyOf<K extends RouteId> = ApiRoutes[K] extends { body: infer B extends z.ZodType } ? z.input<B> : never;
/** The query record a route takes, as callers write it. */
export type QueryOf<K extends RouteId> = ApiRoutes[K] extends { query: infer Q extends z.ZodType } ? z.input<Q> : never;
/** The validated answer of a route. */
export type ResultOf<K extends RouteId> = z.output<ApiRoutes[K]['response']>;

type Slot = number | string;

const pageFetch: FetchLike = (url, init) => globalThis.fetch(url, init);

function pageWebSocket(): WebSocketFactory {
  return globalThis.WebSocket as unknown as WebSocketFactory;
}

function nonEmpty(text: string | undefined): text is string {
  return text !== undefined && text !== '';
}

/** The console's only way to the Supervisor: one method per route, each validating its answer. */
export class ApiClient {
  readonly connection: ApiConnection;
  private readonly base: string;
  private readonly fetchFn: FetchLike;

  constructor(connection: ApiConnection) {
    this.connection = connection;
    this.base = connection.baseUrl.replace(/\/+$/, '');
    this.fetchFn = connection.fetch ?? pageFetch;
  }

  async call<D extends RouteDef>(route: D, args: CallArgs = {}): Promise<z.output<D['response']>> {
    const url = `${this.base}${API_BASE_PATH}${buildPath(route.path, args.params)}${buildQuery(args.query)}`;
    const headers: Record<string, string> = { authorization: `Bearer ${this.connection.token}` };
    const init: RequestInit = { method: route.method, headers };
    if (args.body !== undefined) {
      headers['content-type'] = 'application/json';
      init.body = JSON.stringify(args.body);
    }
    const response = await this.fetchFn(url, init);
    if (response.status < 200 || response.status > 299) throw await toApiError(response);
    const answer: unknown = route.raw ? await response.text() : await response.json();
    return route.response.parse(answer) as z.output<D['response']>;
  }

  /** Opens the events WebSocket; reopening after an error is the caller's business. */
  subscribe(options: SubscribeOptions): StreamHandle {
    const Socket = this.connection.webSocket ?? pageWebSocket();
    return openEventStream(this.base, this.connection.token, Socket, options);
  }

  // Health, system and settings

  health() { return this.call(R.health); }
  restartSupervisor() { return this.call(R.restartSupervisor); }
  systemChecks() { return this.call(R.systemChecks); }
  enableWsl2() { return this.call(R.enableWsl2); }
  checkImageRelease(source?: string) {
    return this.call(R.checkImageRelease, nonEmpty(source) ? { query: { source } } : {});
  }
  updateImages(source?: string) {
    return this.call(R.updateImages, { body: nonEmpty(source) ? { source } : {} });
  }
  getSettings() { return this.call(R.getSettings); }
  saveSettings(body: BodyOf<'saveSettings'>) { return this.call(R.saveSettings, { body }); }
  getAudit(query?: QueryOf<'getAudit'>) { return this.call(R.getAudit, { query }); }
  listSchedules() { return this.call(R.listSchedules); }
  getMe() { return this.call(R.getMe); }

  // Tasks and artifacts

  createTask(body: BodyOf<'createTask'>) { return this.call(R.createTask, { body }); }
  listTasks(state?: QueryOf<'listTasks'>['state']) { return this.call(R.listTasks, { query: { state } }); }
  getTask(id: string) { return this.call(R.getTask, { params: { id } }); }
  listTaskEvents(id: string, query?: QueryOf<'listTaskEvents'>) {
    return this.call(R.listTaskEvents, { params: { id }, query });
  }
  getTaskLedger(id: string) { return this.call(R.getTaskLedger, { params: { id } }); }
  raiseTaskBudget(id: string, addUsd: number) {
    return this.call(R.raiseTaskBudget, { params: { id }, body: { addUsd } });
  }
  steerTask(id: string, message: string, options: { when?: BodyOf<'steerTask'>['when'] } = {}) {
    const body = options.when === undefined ? { message } : { message, when: options.when };
    return this.call(R.steerTask, { params: { id }, body });
  }
  cancelFollowUp(id: string, followUpId: string) {
    return this.call(R.cancelFollowUp, { params: { id, followUpId } });
  }
  pauseTask(id: string) { return this.call(R.pauseTask, { params: { id } }); }
  stopTask(id: string) { return this.call(R.stopTask, { params: { id } }); }
  resumeTask(id: string) { return this.call(R.resumeTask, { params: { id } }); }
  answerTask(id: string, answer: string) { return this.call(R.answerTask, { params: { id }, body: { answer } }); }
  fixFinding(id: string, index: number) { return this.call(R.fixFinding, { params: { id, index } }); }
  cancelTask(id: string) { return this.call(R.cancelTask, { params: { id } }); }
  artifactContent(id: string) { return this.call(R.getArtifactContent, { params: { id } }); }

  // Approvals, egress and secrets

  listApprovals(status?: QueryOf<'listApprovals'>['status']) {
    return this.call(R.listApprovals, { query: { status } });
  }
  decideApproval(id: string, decision: BodyOf<'decideApproval'>) {
    return this.call(R.decideApproval, { params: { id }, body: decision });
  }
  listEgress(query: { taskId?: string; denied?: boolean; limit?: number } = {}) {
    return this.call(R.listEgress, { query: { taskId: query.taskId, denied: query.denied, limit: query.limit } });
  }
  listSecrets() { return this.call(R.listSecrets); }
  setSecret(name: string, value: string) { return this.call(R.setSecret, { params: { name }, body: { value } }); }
  deleteSecret(name: string) { return this.call(R.deleteSecret, { params: { name } }); }

  // Claude login, settings and accounts

  startClaudeLogin() { return this.call(R.startClaudeLogin); }
  finishClaudeLogin(id: string) { return this.call(R.finishClaudeLogin, { params: { id } }); }
  claudeStatus() { return this.call(R.claudeStatus); }
  claudeLogout() { return this.call(R.claudeLogout); }
  getClaude() { return this.call(R.getClaude); }
  saveClaude(body: BodyOf<'saveClaude'>) { return this.call(R.saveClaude, { body }); }
  startClaudeBrowserLogin() { return this.call(R.startClaudeBrowserLogin); }
  submitClaudeCode(id: string, code: string) {
    return this.call(R.submitClaudeCode, { params: { id }, body: { code } });
  }
  setClaudeApiKey(key: string) { return this.call(R.setClaudeApiKey, { body: { key } }); }
  deleteClaudeApiKey() { return this.call(R.deleteClaudeApiKey); }
  getClaudeAccounts() { return this.call(R.getClaudeAccounts); }
  saveClaudeAccounts(body: BodyOf<'saveClaudeAccounts'>) { return this.call(R.saveClaudeAccounts, { body }); }
  claudeAccountStatus(name: string) { return this.call(R.claudeAccountStatus, { params: { name } }); }
  startClaudeAccountLogin(name: string) { return this.call(R.startClaudeAccountLogin, { params: { name } }); }
  submitClaudeAccountCode(name: string, id: string, code: string) {
    return this.call(R.submitClaudeAccountCode, { params: { name, id }, body: { code } });
  }
  claudeAccountLogout(name: string) { return this.call(R.claudeAccountLogout, { params: { name } }); }
  setClaudeAccountApiKey(name: string, key: string) {
    return this.call(R.setClaudeAccountApiKey, { params: { name }, body: { key } });
  }
  deleteClaudeAccountApiKey(name: string) { return this.call(R.deleteClaudeAccountApiKey, { params: { name } }); }

  // Models, usage and routing

  listWindows() { return this.call(R.listWindows); }
  getUsage(days?: number) { return this.call(R.getUsage, { query: { days } }); }
  listRoles() { return this.call(R.listRoles); }
  qualifyModel(ref: string) { return this.call(R.qualifyModel, { body: { ref } }); }
  listQualifications(ref?: string) { return this.call(R.listQualifications, { query: { ref } }); }
  listEndpoints() { return this.call(R.listEndpoints); }
  detectEndpoints() { return this.call(R.detectEndpoints); }
  probeEndpoint(url: string, auth?: BodyOf<'probeEndpoint'>['auth']) {
    return this.call(R.probeEndpoint, { body: auth === undefined ? { url } : { url, auth } });
  }
  addEndpoint(body: BodyOf<'addEndpoint'>) { return this.call(R.addEndpoint, { body }); }
  getPreset() { return this.call(R.getPreset); }
  setPreset(preset: BodyOf<'setPreset'>['preset']) { return this.call(R.setPreset, { body: { preset } }); }

  // Repos, code index, playbooks and knowledge

  listRepos() { return this.call(R.listRepos); }
  listRepoFiles(name: string) { return this.call(R.listRepoFiles, { params: { name } }); }
  readRepoFile(name: string, query: QueryOf<'readRepoFile'>) {
    return this.call(R.readRepoFile, { params: { name }, query });
  }
  clearProjectCache(name: string) { return this.call(R.clearProjectCache, { params: { name } }); }
  getCodeIndex(name: string) { return this.call(R.getCodeIndex, { params: { name } }); }
  refreshCodeIndex(name: string, force = false) {
    return this.call(R.refreshCodeIndex, { params: { name }, body: { force } });
  }
  searchCodeIndex(name: string, q: string, options: { path?: string; limit?: number } = {}) {
    return this.call(R.searchCodeIndex, { params: { name }, query: { q, ...options } });
  }
  connectGitHost(body: BodyOf<'connectGitHost'>) { return this.call(R.connectGitHost, { body }); }
  listPlaybooks(repo?: string) { return this.call(R.listPlaybooks, { query: { repo } }); }
  listKnowledge(repo?: string) { return this.call(R.listKnowledge, { query: { repo } }); }
  addKnowledge(body: BodyOf<'addKnowledge'>) { return this.call(R.addKnowledge, { body }); }
  listKnowledgeSuggestions() { return this.call(R.listKnowledgeSuggestions); }
  dismissKnowledgeSuggestion(id: string) { return this.call(R.dismissKnowledgeSuggestion, { params: { id } }); }

  // Stop-all switch, worker slots and named workers

  getKillSwitch() { return this.call(R.getKillSwitch); }
  engageKillSwitch() { return this.call(R.engageKillSwitch); }
  releaseKillSwitch() { return this.call(R.releaseKillSwitch); }
  listWorkers() { return this.call(R.listWorkers); }
  pauseWorkers(slot?: Slot) {
    return slot === undefined ? this.call(R.pauseAllWorkers) : this.call(R.pauseWorker, { params: { slot } });
  }
  resumeWorkers(slot?: Slot) {
    return slot === undefined ? this.call(R.resumeAllWorkers) : this.call(R.resumeWorker, { params: { slot } });
  }
  listRoster() { return this.call(R.listRoster); }
  createNamedWorker(body: BodyOf<'createNamedWorker'>) { return this.call(R.createNamedWorker, { body }); }
  updateNamedWorker(worker: string, body: BodyOf<'updateNamedWorker'>) {
    return this.call(R.updateNamedWorker, { params: { worker }, body });
  }
  deleteNamedWorker(worker: string) { return this.call(R.deleteNamedWorker, { params: { worker } }); }
  cloneNamedWorker(worker: string, name?: string) {
    return this.call(R.cloneNamedWorker, { params: { worker }, body: nonEmpty(name) ? { name } : {} });
  }
  pauseNamedWorker(worker: string) { return this.call(R.pauseNamedWorker, { params: { worker } }); }
  resumeNamedWorker(worker: string) { return this.call(R.resumeNamedWorker, { params: { worker } }); }

  // Phones, guests and sharing

  listDevices() { return this.call(R.listDevices); }
  revokeDevice(id: string) { return this.call(R.revokeDevice, { params: { id } }); }
  createPairing() { return this.call(R.createPairing); }
  listGuests() { return this.call(R.listGuests); }
  createGuest(body: BodyOf<'createGuest'>) { return this.call(R.createGuest, { body }); }
  getGuest(id: string) { return this.call(R.getGuest, { params: { id } }); }
  inviteGuest(id: string) { return this.call(R.inviteGuest, { params: { id } }); }
  updateGuest(id: string, body: BodyOf<'updateGuest'>) { return this.call(R.updateGuest, { params: { id }, body }); }
  pauseGuest(id: string) { return this.call(R.pauseGuest, { params: { id } }); }
  resumeGuest(id: string) { return this.call(R.resumeGuest, { params: { id } }); }
  revokeGuest(id: string) { return this.call(R.revokeGuest, { params: { id } }); }
  wipeGuest(id: string) { return this.call(R.wipeGuest, { params: { id } }); }
  setGuestClaude(id: string, body: BodyOf<'setGuestClaude'>) {
    return this.call(R.setGuestClaude, { params: { id }, body });
  }
  getSharing() { return this.call(R.getSharing); }
  setBusy(body: BodyOf<'setBusy'>) { return this.call(R.setBusy, { body }); }

  // Automations and mailboxes

  listAutomations() { return this.call(R.listAutomations); }
  listAutomationRuns(query: { automation?: string; all?: boolean; limit?: number } = {}) {
    return this.call(R.listAutomationRuns, {
      query: { automation: query.automation, all: query.all, limit: query.limit },
    });
  }
  testAutomation(name: string, body: BodyOf<'testAutomation'>) {
    return this.call(R.testAutomation, { params: { name }, body });
  }
  pauseAutomation(name: string) { return this.call(R.pauseAutomation, { params: { name } }); }
  resumeAutomation(name: string) { return this.call(R.resumeAutomation, { params: { name } }); }
  listMailboxes() { return this.call(R.listMailboxes); }
  addMailbox(body: BodyOf<'addMailbox'>) { return this.call(R.addMailbox, { body }); }
  startMailboxSignIn(name: string, body: BodyOf<'startMailboxSignIn'> = {} as BodyOf<'startMailboxSignIn'>) {
    return this.call(R.startMailboxSignIn, { params: { name }, body });
  }
  getMailboxSignIn(name: string, id: string) { return this.call(R.getMailboxSignIn, { params: { name, id } }); }
  finishMailboxSignIn(name: string, id: string, body: BodyOf<'finishMailboxSignIn'>) {
    return this.call(R.finishMailboxSignIn, { params: { name, id }, body });
  }
  cancelMailboxSignIn(name: string, id: string) {
    return this.call(R.cancelMailboxSignIn, { params: { name, id } });
  }
  getMailboxOAuth(name: string) { return this.call(R.getMailboxOAuth, { params: { name } }); }
  signOutMailbox(name: string) { return this.call(R.signOutMailbox, { params: { name } }); }

  // Builds and deploys

  listBuilds(query?: QueryOf<'listBuilds'>) { return this.call(R.listBuilds, { query }); }
  getBuild(id: string) { return this.call(R.getBuild, { params: { id } }); }
  createBuild(body: BodyOf<'createBuild'>) { return this.call(R.createBuild, { body }); }
  listDeployments(query?: QueryOf<'listDeployments'>) { return this.call(R.listDeployments, { query }); }
  getDeployment(id: string) { return this.call(R.getDeployment, { params: { id } }); }
  createDeployment(body: BodyOf<'createDeployment'>) { return this.call(R.createDeployment, { body }); }
  listEnvironments() { return this.call(R.listEnvironments); }

  // Extensions and MCP servers

  listExtensions() { return this.call(R.listExtensions); }
  installExtension(body: BodyOf<'installExtension'>) { return this.call(R.installExtension, { body }); }
  approveExtension(id: string) { return this.call(R.approveExtension, { params: { id } }); }
  rejectExtension(id: string) { return this.call(R.rejectExtension, { params: { id } }); }
  updateExtension(id: string, body: BodyOf<'updateExtension'> = {} as BodyOf<'updateExtension'>) {
    return this.call(R.updateExtension, { params: { id }, body });
  }
  setExtensionEnabled(id: string, body: BodyOf<'setExtensionEnabled'>) {
    return this.call(R.setExtensionEnabled, { params: { id }, body });
  }
  removeExtension(id: string) { return this.call(R.removeExtension, { params: { id } }); }
  listMcpServers(repo?: string) { return this.call(R.listMcpServers, { query: { repo } }); }
  addMcpServer(body: BodyOf<'addMcpServer'>) { return this.call(R.addMcpServer, { body }); }
  removeMcpServer(name: string) { return this.call(R.removeMcpServer, { params: { name } }); }

  // Tickets and contacts

  listTickets(query?: QueryOf<'listTickets'>) { return this.call(R.listTickets, { query }); }
  createTicket(body: BodyOf<'createTicket'>) { return this.call(R.createTicket, { body }); }
  getTicket(id: string) { return this.call(R.getTicket, { params: { id } }); }
  updateTicket(id: string, body: BodyOf<'updateTicket'>) { return this.call(R.updateTicket, { params: { id }, body }); }
  addTicketNote(id: string, body: BodyOf<'addTicketNote'>) {
    return this.call(R.addTicketNote, { params: { id }, body });
  }
  draftTicketReply(id: string, body: BodyOf<'draftTicketReply'> = {} as BodyOf<'draftTicketReply'>) {
    return this.call(R.draftTicketReply, { params: { id }, body });
  }
  editTicketReply(id: string, messageId: string, text: string) {
    return this.call(R.editTicketReply, { params: { id, messageId }, body: { text } });
  }
  escalateTicket(id: string, body: BodyOf<'escalateTicket'> = {} as BodyOf<'escalateTicket'>) {
    return this.call(R.escalateTicket, { params: { id }, body });
  }
  ticketAttachment(id: string, attachmentId: string) {
    return this.call(R.getTicketAttachment, { params: { id, attachmentId } });
  }
  getTicketReply(id: string) { return this.call(R.getTicketReply, { params: { id } }); }
  listContacts(query?: QueryOf<'listContacts'>) { return this.call(R.listContacts, { query }); }
  exportContact(id: string) { return this.call(R.exportContact, { params: { id } }); }
  eraseContact(id: string) { return this.call(R.eraseContact, { params: { id } }); }
}

/** The client of the page's connection, or of the one given. */
export function createApiClient(connection: ApiConnection = readConnection()): ApiClient {
  return new ApiClient(connection);
}
