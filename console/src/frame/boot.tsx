import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { createApiClient, holdChecksUntil } from '../api/client';
import { firstPaintFonts } from '../fonts/first-paint';
import { ThemeProvider, TokenStyle } from '../look';
import { PelkrowStore, StoreProvider } from '../store';
import { ApiContext, GuestApiContext } from '../shared/api-context';
import { App } from './app';
import { holdScreensUntil } from './route-screen';
import { getShellStatus, insideShell } from './shell';

export const UNREACHABLE_MESSAGE = 'Cannot reach the Pelkrow dev server';
export const SUPERVISOR_STOPPED = 'The Supervisor is not running';

/** Inside the desktop shell: the shell knows whether a Supervisor runs, so nothing is asked of one that does not. */
export async function shellSupervisorDown(): Promise<string | null> {
  const status = await getShellStatus();
  return status.state === 'running' ? null : (status.error ?? SUPERVISOR_STOPPED);
}

/** Longest the checks wait for the first frame, for a view that draws no frames while hidden. */
const PAINT_WAIT_MS = 100;

/** Settles once the frame committed now has been painted, or after the wait. */
function afterPaint(): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, PAINT_WAIT_MS);
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}

/**
 * Starts the store before anything renders, then mounts the console on the given element
 * once the faces of the first paint are ready (fonts/first-paint.ts). The store's first
 * requests and the first screen wait for the first frame to paint: both need the records'
 * schemas, which load after it (api/checks.ts, route-screen.tsx).
 */
export function bootConsole(rootElement: HTMLElement, fontsReady: Promise<void> = firstPaintFonts()): void {
  let painted = () => {};
  const firstPaint = new Promise<void>((resolve) => (painted = resolve));
  holdChecksUntil(firstPaint);
  holdScreensUntil(firstPaint);
  const client = createApiClient();
  const store = new PelkrowStore(client, {
    unreachableMessage: UNREACHABLE_MESSAGE,
    ...(insideShell() ? { supervisorDown: shellSupervisorDown } : {}),
  });
  store.start();
  void fontsReady.then(() => {
    try {
      flushSync(() =>
        createRoot(rootElement).render(
          <StrictMode>
            <ThemeProvider>
              <TokenStyle />
              <StoreProvider store={store}>
                <ApiContext.Provider value={client}>
                  <GuestApiContext.Provider value={client}>
                    <App />
                  </GuestApiContext.Provider>
                </ApiContext.Provider>
              </StoreProvider>
            </ThemeProvider>
          </StrictMode>,
        ),
      );
    } finally {
      void afterPaint().then(painted);
    }
  });
}
