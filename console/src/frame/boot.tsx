import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createApiClient } from '../api';
import { ThemeProvider, TokenStyle } from '../look';
import { PelkrowStore, StoreProvider } from '../store';
import { ApiContext, GuestApiContext } from '../shared/api-context';
import { App } from './app';

export const UNREACHABLE_MESSAGE = 'Cannot reach the Pelkrow dev server';

/** Starts the store before anything renders, then mounts the console on the given element. */
export function bootConsole(rootElement: HTMLElement): void {
  const client = createApiClient();
  const store = new PelkrowStore(client, { unreachableMessage: UNREACHABLE_MESSAGE });
  store.start();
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
  );
}
