import type { z } from 'zod';
import { API_BASE_PATH } from '../records/paths';
import type * as Checks from './checks';
import { readAnswerJson } from './answer-json';
import { readConnection, type ApiConnection, type FetchLike, type WebSocketFactory } from './connection';
import { buildPath, buildQuery, type PathParams, type QueryRecord } from './request-parts';
import type { RouteDef } from './route-def';
import type { ApiRoutes, RouteId } from './routes';
import type { StreamHandle, SubscribeOptions } from './subscribe';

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

let checks: Promise<typeof Checks> | undefined;
let loadedChecks: typeof Checks | undefined;
let checksHeld: Promise<unknown> = Promise.resolve();

/**
 * Holds the loading of the checks until the given promise settles. The boot holds them
 * until the first frame has painted: building the schemas takes longer than painting the
 * frame, and nothing the frame shows at first needs them.
 */
export function holdChecksUntil(until: Promise<unknown>): void {
  const release = () => undefined;
  checksHeld = until.then(release, release);
}

/**
 * The route table with its record schemas and the readers of answers and events: loaded
 * once, with the first request, from a chunk of its own.
 */
export function loadChecks(): Promise<typeof Checks> {
  checks ??= checksHeld.then(() => import('./checks')).then(
    (module) => (loadedChecks = module),
    (error: unknown) => {
      checks = undefined; // a later request tries again
      throw error;
    },
  );
  return checks;
}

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
    if (response.status < 200 || response.status > 299) throw await (await loadChecks()).toApiError(response);
    const answer: unknown = route.raw ? await response.text() : await readAnswerJson(response);
    return route.response.parse(answer) as z.output<D['response']>;
  }

  /** Opens the events WebSocket; reopening after an error is the caller's business. */
  subscribe(options: SubscribeOptions): StreamHandle {
    const Socket = this.connection.webSocket ?? pageWebSocket();
    const open = ({ openEventStream }: typeof Checks) => openEventStream(this.base, this.connection.token, Socket, options);
    if (loadedChecks !== undefined) return open(loadedChecks);
    // Asked for before any request: the socket opens once the event reader has loaded.
    let stream: StreamHandle | null = null;
    let closed = false;
    loadChecks().then(
      (loaded) => {
        if (!closed) stream = open(loaded);
      },
      (error: unknown) => {
        if (!closed) options.onError?.(error instanceof Error ? error : new Error(String(error)));
      },
    );
    return {
      close() {
        closed = true;
        stream?.close();
      },
    };
  }

  /** Calls a route of the table by its name. */
  private async named<K extends RouteId>(id: K, args: CallArgs = {}): Promise<ResultOf<K>> {
    const route: RouteDef = (await loadChecks()).ApiRoutes[id];
    return (await this.call(route, args)) as ResultOf<K>;
  }

  // Health, system and settings

  health() { return this.named('health'); }
  restartSupervisor() { return this.named('restartSupervisor'); }
  systemChecks() { return this.named('systemChecks'); }
  enableWsl2() { return this.named('enableWsl2'); }
  checkImageRelease(source?: string) {
    return this.named('checkImageRelease', nonEmpty(source) ? { query: { source } } : {});
  }
  updateImages(source?: string) {
    return this.named('updateImages', { body: nonEmpty(source) ? { source } : {} });
  }
  getSettings() { return this.named('getSettings'); }
  saveSettings(body: BodyOf<'saveSettings'>) { return this.named('saveSettings', { body }); }
  getAudit(query?: QueryOf<'getAudit'>) { return this.named('getAudit', { query }); }
  listSchedules() { return this.named('listSchedules'); }
  getMe() { return this.named('getMe'); }

  // Tasks and artifacts

  createTask(body: BodyOf<'createTask'>) { return this.named('createTask', { body }); }
  listTasks(state?: QueryOf<'listTasks'>['state']) { return this.named('listTasks', { query: { state } }); }
  getTask(id: string) { return this.named('getTask', { params: { id } }); }
  listTaskEvents(id: string, query?: QueryOf<'listTaskEvents'>) {
    return this.named('listTaskEvents', { params: { id }, query });
  }
  getTaskLedger(id: string) { return this.named('getTaskLedger', { params: { id } }); }
  raiseTaskBudget(id: string, addUsd: number) {
    return this.named('raiseTaskBudget', { params: { id }, body: { addUsd } });
  }
  steerTask(id: string, message: string, options: { when?: BodyOf<'steerTask'>['when'] } = {}) {
    const body = options.when === undefined ? { message } : { message, when: options.when };
    return this.named('steerTask', { params: { id }, body });
  }
  cancelFollowUp(id: string, followUpId: string) {
    return this.named('cancelFollowUp', { params: { id, followUpId } });
  }
  pauseTask(id: string) { return this.named('pauseTask', { params: { id } }); }
  stopTask(id: string) { return this.named('stopTask', { params: { id } }); }
  resumeTask(id: string) { return this.named('resumeTask', { params: { id } }); }
  answerTask(id: string, answer: string) { return this.named('answerTask', { params: { id }, body: { answer } }); }
  fixFinding(id: string, index: number) { return this.named('fixFinding', { params: { id, index } }); }
  cancelTask(id: string) { return this.named('cancelTask', { params: { id } }); }
  artifactContent(id: string) { return this.named('getArtifactContent', { params: { id } }); }

  // Approvals, egress and secrets

  listApprovals(status?: QueryOf<'listApprovals'>['status']) {
    return this.named('listApprovals', { query: { status } });
  }
  decideApproval(id: string, decision: BodyOf<'decideApproval'>) {
    return this.named('decideApproval', { params: { id }, body: decision });
  }
  listEgress(query: { taskId?: string; denied?: boolean; limit?: number } = {}) {
    return this.named('listEgress', { query: { taskId: query.taskId, denied: query.denied, limit: query.limit } });
  }
  listSecrets() { return this.named('listSecrets'); }
  setSecret(name: string, value: string) { return this.named('setSecret', { params: { name }, body: { value } }); }
  deleteSecret(name: string) { return this.named('deleteSecret', { params: { name } }); }

  // Claude login, settings and accounts

  startClaudeLogin() { return this.named('startClaudeLogin'); }
  finishClaudeLogin(id: string) { return this.named('finishClaudeLogin', { params: { id } }); }
  claudeStatus() { return this.named('claudeStatus'); }
  claudeLogout() { return this.named('claudeLogout'); }
  getClaude() { return this.named('getClaude'); }
  saveClaude(body: BodyOf<'saveClaude'>) { return this.named('saveClaude', { body }); }
  startClaudeBrowserLogin() { return this.named('startClaudeBrowserLogin'); }
  submitClaudeCode(id: string, code: string) {
    return this.named('submitClaudeCode', { params: { id }, body: { code } });
  }
  setClaudeApiKey(key: string) { return this.named('setClaudeApiKey', { body: { key } }); }
  deleteClaudeApiKey() { return this.named('deleteClaudeApiKey'); }
  getClaudeAccounts() { return this.named('getClaudeAccounts'); }
  saveClaudeAccounts(body: BodyOf<'saveClaudeAccounts'>) { return this.named('saveClaudeAccounts', { body }); }
  claudeAccountStatus(name: string) { return this.named('claudeAccountStatus', { params: { name } }); }
  startClaudeAccountLogin(name: string) { return this.named('startClaudeAccountLogin', { params: { name } }); }
  submitClaudeAccountCode(name: string, id: string, code: string) {
    return this.named('submitClaudeAccountCode', { params: { name, id }, body: { code } });
  }
  claudeAccountLogout(name: string) { return this.named('claudeAccountLogout', { params: { name } }); }
  setClaudeAccountApiKey(name: string, key: string) {
    return this.named('setClaudeAccountApiKey', { params: { name }, body: { key } });
  }
  deleteClaudeAccountApiKey(name: string) { return this.named('deleteClaudeAccountApiKey', { params: { name } }); }

  // Models, usage and routing

  listWindows() { return this.named('listWindows'); }
  getUsage(days?: number) { return this.named('getUsage', { query: { days } }); }
  listRoles() { return this.named('listRoles'); }
  qualifyModel(ref: string) { return this.named('qualifyModel', { body: { ref } }); }
  listQualifications(ref?: string) { return this.named('listQualifications', { query: { ref } }); }
  listEndpoints() { return this.named('listEndpoints'); }
  detectEndpoints() { return this.named('detectEndpoints'); }
  probeEndpoint(url: string, auth?: BodyOf<'probeEndpoint'>['auth']) {
    return this.named('probeEndpoint', { body: auth === undefined ? { url } : { url, auth } });
  }
  addEndpoint(body: BodyOf<'addEndpoint'>) { return this.named('addEndpoint', { body }); }
  getPreset() { return this.named('getPreset'); }
  setPreset(preset: BodyOf<'setPreset'>['preset']) { return this.named('setPreset', { body: { preset } }); }

  // Repos, code index, playbooks and knowledge

  listRepos() { return this.named('listRepos'); }
  listRepoFiles(name: string) { return this.named('listRepoFiles', { params: { name } }); }
  readRepoFile(name: string, query: QueryOf<'readRepoFile'>) {
    return this.named('readRepoFile', { params: { name }, query });
  }
  clearProjectCache(name: string) { return this.named('clearProjectCache', { params: { name } }); }
  getCodeIndex(name: string) { return this.named('getCodeIndex', { params: { name } }); }
  refreshCodeIndex(name: string, force = false) {
    return this.named('refreshCodeIndex', { params: { name }, body: { force } });
  }
  searchCodeIndex(name: string, q: string, options: { path?: string; limit?: number } = {}) {
    return this.named('searchCodeIndex', { params: { name }, query: { q, ...options } });
  }
  connectGitHost(body: BodyOf<'connectGitHost'>) { return this.named('connectGitHost', { body }); }
  listPlaybooks(repo?: string) { return this.named('listPlaybooks', { query: { repo } }); }
  listKnowledge(repo?: string) { return this.named('listKnowledge', { query: { repo } }); }
  addKnowledge(body: BodyOf<'addKnowledge'>) { return this.named('addKnowledge', { body }); }
  listKnowledgeSuggestions() { return this.named('listKnowledgeSuggestions'); }
  dismissKnowledgeSuggestion(id: string) { return this.named('dismissKnowledgeSuggestion', { params: { id } }); }

  // Stop-all switch, worker slots and named workers

  getKillSwitch() { return this.named('getKillSwitch'); }
  engageKillSwitch() { return this.named('engageKillSwitch'); }
  releaseKillSwitch() { return this.named('releaseKillSwitch'); }
  listWorkers() { return this.named('listWorkers'); }
  pauseWorkers(slot?: Slot) {
    return slot === undefined ? this.named('pauseAllWorkers') : this.named('pauseWorker', { params: { slot } });
  }
  resumeWorkers(slot?: Slot) {
    return slot === undefined ? this.named('resumeAllWorkers') : this.named('resumeWorker', { params: { slot } });
  }
  listRoster() { return this.named('listRoster'); }
  createNamedWorker(body: BodyOf<'createNamedWorker'>) { return this.named('createNamedWorker', { body }); }
  updateNamedWorker(worker: string, body: BodyOf<'updateNamedWorker'>) {
    return this.named('updateNamedWorker', { params: { worker }, body });
  }
  deleteNamedWorker(worker: string) { return this.named('deleteNamedWorker', { params: { worker } }); }
  cloneNamedWorker(worker: string, name?: string) {
    return this.named('cloneNamedWorker', { params: { worker }, body: nonEmpty(name) ? { name } : {} });
  }
  pauseNamedWorker(worker: string) { return this.named('pauseNamedWorker', { params: { worker } }); }
  resumeNamedWorker(worker: string) { return this.named('resumeNamedWorker', { params: { worker } }); }

  // Phones, guests and sharing

  listDevices() { return this.named('listDevices'); }
  revokeDevice(id: string) { return this.named('revokeDevice', { params: { id } }); }
  createPairing() { return this.named('createPairing'); }
  listGuests() { return this.named('listGuests'); }
  createGuest(body: BodyOf<'createGuest'>) { return this.named('createGuest', { body }); }
  getGuest(id: string) { return this.named('getGuest', { params: { id } }); }
  inviteGuest(id: string) { return this.named('inviteGuest', { params: { id } }); }
  updateGuest(id: string, body: BodyOf<'updateGuest'>) { return this.named('updateGuest', { params: { id }, body }); }
  pauseGuest(id: string) { return this.named('pauseGuest', { params: { id } }); }
  resumeGuest(id: string) { return this.named('resumeGuest', { params: { id } }); }
  revokeGuest(id: string) { return this.named('revokeGuest', { params: { id } }); }
  wipeGuest(id: string) { return this.named('wipeGuest', { params: { id } }); }
  setGuestClaude(id: string, body: BodyOf<'setGuestClaude'>) {
    return this.named('setGuestClaude', { params: { id }, body });
  }
  getSharing() { return this.named('getSharing'); }
  setBusy(body: BodyOf<'setBusy'>) { return this.named('setBusy', { body }); }

  // Automations and mailboxes

  listAutomations() { return this.named('listAutomations'); }
  listAutomationRuns(query: { automation?: string; all?: boolean; limit?: number } = {}) {
    return this.named('listAutomationRuns', {
      query: { automation: query.automation, all: query.all, limit: query.limit },
    });
  }
  testAutomation(name: string, body: BodyOf<'testAutomation'>) {
    return this.named('testAutomation', { params: { name }, body });
  }
  pauseAutomation(name: string) { return this.named('pauseAutomation', { params: { name } }); }
  resumeAutomation(name: string) { return this.named('resumeAutomation', { params: { name } }); }
  listMailboxes() { return this.named('listMailboxes'); }
  addMailbox(body: BodyOf<'addMailbox'>) { return this.named('addMailbox', { body }); }
  startMailboxSignIn(name: string, body: BodyOf<'startMailboxSignIn'> = {} as BodyOf<'startMailboxSignIn'>) {
    return this.named('startMailboxSignIn', { params: { name }, body });
  }
  getMailboxSignIn(name: string, id: string) { return this.named('getMailboxSignIn', { params: { name, id } }); }
  finishMailboxSignIn(name: string, id: string, body: BodyOf<'finishMailboxSignIn'>) {
    return this.named('finishMailboxSignIn', { params: { name, id }, body });
  }
  cancelMailboxSignIn(name: string, id: string) {
    return this.named('cancelMailboxSignIn', { params: { name, id } });
  }
  getMailboxOAuth(name: string) { return this.named('getMailboxOAuth', { params: { name } }); }
  signOutMailbox(name: string) { return this.named('signOutMailbox', { params: { name } }); }

  // Builds and deploys

  listBuilds(query?: QueryOf<'listBuilds'>) { return this.named('listBuilds', { query }); }
  getBuild(id: string) { return this.named('getBuild', { params: { id } }); }
  createBuild(body: BodyOf<'createBuild'>) { return this.named('createBuild', { body }); }
  listDeployments(query?: QueryOf<'listDeployments'>) { return this.named('listDeployments', { query }); }
  getDeployment(id: string) { return this.named('getDeployment', { params: { id } }); }
  createDeployment(body: BodyOf<'createDeployment'>) { return this.named('createDeployment', { body }); }
  listEnvironments() { return this.named('listEnvironments'); }

  // Extensions and MCP servers

  listExtensions() { return this.named('listExtensions'); }
  installExtension(body: BodyOf<'installExtension'>) { return this.named('installExtension', { body }); }
  approveExtension(id: string) { return this.named('approveExtension', { params: { id } }); }
  rejectExtension(id: string) { return this.named('rejectExtension', { params: { id } }); }
  updateExtension(id: string, body: BodyOf<'updateExtension'> = {} as BodyOf<'updateExtension'>) {
    return this.named('updateExtension', { params: { id }, body });
  }
  setExtensionEnabled(id: string, body: BodyOf<'setExtensionEnabled'>) {
    return this.named('setExtensionEnabled', { params: { id }, body });
  }
  removeExtension(id: string) { return this.named('removeExtension', { params: { id } }); }
  listMcpServers(repo?: string) { return this.named('listMcpServers', { query: { repo } }); }
  addMcpServer(body: BodyOf<'addMcpServer'>) { return this.named('addMcpServer', { body }); }
  removeMcpServer(name: string) { return this.named('removeMcpServer', { params: { name } }); }

  // Tickets and contacts

  listTickets(query?: QueryOf<'listTickets'>) { return this.named('listTickets', { query }); }
  createTicket(body: BodyOf<'createTicket'>) { return this.named('createTicket', { body }); }
  getTicket(id: string) { return this.named('getTicket', { params: { id } }); }
  updateTicket(id: string, body: BodyOf<'updateTicket'>) { return this.named('updateTicket', { params: { id }, body }); }
  addTicketNote(id: string, body: BodyOf<'addTicketNote'>) {
    return this.named('addTicketNote', { params: { id }, body });
  }
  draftTicketReply(id: string, body: BodyOf<'draftTicketReply'> = {} as BodyOf<'draftTicketReply'>) {
    return this.named('draftTicketReply', { params: { id }, body });
  }
  editTicketReply(id: string, messageId: string, text: string) {
    return this.named('editTicketReply', { params: { id, messageId }, body: { text } });
  }
  escalateTicket(id: string, body: BodyOf<'escalateTicket'> = {} as BodyOf<'escalateTicket'>) {
    return this.named('escalateTicket', { params: { id }, body });
  }
  ticketAttachment(id: string, attachmentId: string) {
    return this.named('getTicketAttachment', { params: { id, attachmentId } });
  }
  getTicketReply(id: string) { return this.named('getTicketReply', { params: { id } }); }
  listContacts(query?: QueryOf<'listContacts'>) { return this.named('listContacts', { query }); }
  exportContact(id: string) { return this.named('exportContact', { params: { id } }); }
  eraseContact(id: string) { return this.named('eraseContact', { params: { id } }); }
}

/** The client of the page's connection, or of the one given. */
export function createApiClient(connection: ApiConnection = readConnection()): ApiClient {
  return new ApiClient(connection);
}
