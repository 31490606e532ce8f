// The page's side of the page-shell protocol: the marker, the shell's menu command and the
// shell endpoints on the page's own origin.

declare global {
  interface Window {
    __PELKROW_SHELL__?: unknown;
  }
}

export interface SupervisorStatus {
  state: string;
  home: string;
  canStart: boolean;
  error: string | null;
}

export const SHELL_COMMAND_EVENT = 'pelkrow:shell-command';
export const TOGGLE_MISSION_CONTROL = 'toggle-mission-control';
export const SHELL_STATUS_PATH = '/__pelkrow/shell/supervisor';
export const SHELL_START_PATH = '/__pelkrow/shell/supervisor/start';
export const SHELL_NOTIFY_PATH = '/__pelkrow/shell/notify';

/** The desktop shell's marker object, or none when the page runs in a plain browser. */
export function shellMarker(): unknown {
  if (typeof window === 'undefined') return null;
  const marker = window.__PELKROW_SHELL__;
  return marker === undefined || marker === null ? null : marker;
}

export function insideShell(): boolean {
  return shellMarker() !== null;
}

/** Calls back for each "toggle-mission-control" command of the shell; other commands are ignored. */
export function listenShellCommand(
  callback: (command: typeof TOGGLE_MISSION_CONTROL) => void,
  target: EventTarget = window,
): () => void {
  const listener = (event: Event) => {
    if ((event as CustomEvent<unknown>).detail === TOGGLE_MISSION_CONTROL) callback(TOGGLE_MISSION_CONTROL);
  };
  target.addEventListener(SHELL_COMMAND_EVENT, listener);
  return () => target.removeEventListener(SHELL_COMMAND_EVENT, listener);
}

export type ShellFetch = (path: string, init: RequestInit) => Promise<Response>;

const pageFetch: ShellFetch = (path, init) => fetch(path, init);

async function askShell(path: string, method: 'GET' | 'POST', fetchImpl: ShellFetch): Promise<SupervisorStatus> {
  const response = await fetchImpl(path, { method, headers: { accept: 'application/json' } });
  const fallback = `The desktop shell answered ${response.status}`;
  const text = await response.text();
  let body: unknown;
  try {
    body = JSON.parse(text);
  } catch (error) {
    // A refusal that is not JSON (a proxy's error page, say) still reads as the shell's refusal.
    if (!response.ok) throw new Error(fallback);
    throw error;
  }
  const record = body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  if (!response.ok || typeof record.state !== 'string') {
    throw new Error(typeof record.message === 'string' && record.message !== '' ? record.message : fallback);
  }
  return body as SupervisorStatus;
}

export function getShellStatus(fetchImpl: ShellFetch = pageFetch): Promise<SupervisorStatus> {
  return askShell(SHELL_STATUS_PATH, 'GET', fetchImpl);
}

export function startShellSupervisor(fetchImpl: ShellFetch = pageFetch): Promise<SupervisorStatus> {
  return askShell(SHELL_START_PATH, 'POST', fetchImpl);
}
