// A page that mounts the Claude access panel, an account's login, the extensions panel and the
// MCP server list on demand, for driving them in Chromium against an API whose every call waits
// until the test answers or fails it, so answers can arrive late and out of order.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import type { ApiClient } from '../../../api';
import { initialState, StoreProvider, type PelkrowStore } from '../../../store';
import { AccountLogin } from '../claude/account-login';
import { ClaudeAccessPanel } from '../claude/claude-access-panel';
import { ExtensionsPanel } from '../extensions/extensions-panel';
import { McpServersList } from '../extensions/mcp-servers-list';

interface HeldCall {
  method: string;
  args: unknown[];
  settled: boolean;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

declare global {
  interface Window {
    settingsPage?: {
      mount(panel: 'access' | 'accountLogin' | 'extensions' | 'mcp'): void;
      /** The methods called so far, in order. */
      calls(): string[];
      /** Settles the oldest open call of the method (or the one at `nth` among its calls). */
      answer(method: string, value: unknown, nth?: number): void;
      fail(method: string, message: string): void;
      errors: string[];
    };
  }
}

const held: HeldCall[] = [];
const errors: string[] = [];

const api = new Proxy({} as ApiClient, {
  get: (_target, method) =>
    typeof method !== 'string' || method === 'then'
      ? undefined
      : (...args: unknown[]) =>
          new Promise((resolve, reject) => held.push({ method, args, settled: false, resolve, reject })),
});

function open(method: string, nth?: number): HeldCall {
  const calls = held.filter((call) => call.method === method);
  const call = nth === undefined ? calls.find((entry) => !entry.settled) : calls[nth];
  if (call === undefined || call.settled) throw new Error(`no open call of ${method}`);
  call.settled = true;
  return call;
}

const store = { getState: () => initialState, subscribe: () => () => {} } as unknown as PelkrowStore;

let root: Root | null = null;
function mount(node: React.ReactNode) {
  root?.unmount();
  held.length = 0;
  errors.length = 0;
  root = createRoot(document.getElementById('root')!);
  flushSync(() => root!.render(<StoreProvider store={store}>{node}</StoreProvider>));
}

window.settingsPage = {
  mount: (panel) => {
    if (panel === 'access') mount(<ClaudeAccessPanel api={api} />);
    if (panel === 'accountLogin') mount(<AccountLogin api={api} name="team" onError={(message) => message !== null && errors.push(message)} />);
    if (panel === 'extensions') mount(<ExtensionsPanel api={api} />);
    if (panel === 'mcp') mount(<McpServersList api={api} />);
  },
  calls: () => held.map((call) => call.method),
  answer: (method, value, nth) => open(method, nth).resolve(value),
  fail: (method, message) => open(method).reject(new Error(message)),
  errors,
};
