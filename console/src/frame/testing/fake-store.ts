import { initialState, type PelkrowStore, type StoreState } from '../../store';

/** A store that only holds a state: enough for rendering, with no Supervisor behind it. */
export function fakeStore(state: Partial<StoreState> = {}): PelkrowStore {
  const full: StoreState = { ...initialState, ...state };
  const fake = {
    getState: () => full,
    subscribe: () => () => {},
    retryNow: () => {},
    settings: () => new Promise(() => {}),
  };
  return fake as unknown as PelkrowStore;
}
