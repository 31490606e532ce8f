import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { StoreProvider, usePelkrowStore, useStoreSelector } from './hooks';
import { PelkrowStore } from './store';

function Status() {
  usePelkrowStore();
  return <span>{useStoreSelector((state) => state.status)}</span>;
}

describe('store hooks', () => {
  it('fail outside a provider and read the state inside one', () => {
    expect(() => renderToString(<Status />)).toThrow('usePelkrowStore must be used inside <StoreProvider>');
    const store = new PelkrowStore({} as never);
    expect(renderToString(<StoreProvider store={store}><Status /></StoreProvider>)).toBe('<span>connecting</span>');
  });
});
