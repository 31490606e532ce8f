import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createApiClient } from '../api';
import { firstPaintFonts } from '../fonts/first-paint';
import { ThemeProvider, TokenStyle } from '../look';
import { PelkrowStore, StoreProvider } from '../store';
import { ApiContext, GuestApiContext } from '../shared/api-context';
import { App } from './app';

export const UNREACHABLE_MESSAGE = 'Cannot reach the Pelkrow dev server';

/**
 * Starts the store before anything renders, then mounts the console on the given element
 * once the faces of the first paint are ready (fonts/first-paint.ts).
 */
export function bootConsole(rootElement: HTMLElement, fontsReady: Promise<void> = firstPaintFonts()): void {
  const client = createApiClient();
  const store = new PelkrowStore(client, { unreachableMessage: UNREACHABLE_MESSAGE });
  store.start();
  void fontsReady.then(() =>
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
}
