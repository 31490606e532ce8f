import { renderToString } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { taskFixture } from '../records/test-fixtures/tasks';
import { StoreProvider, useListedTask, usePelkrowStore, useStoreSelector } from './hooks';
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

  // Short lists are searched, long ones indexed once per list: both find the first of equal ids.
  it.each([3, 500])('find the listed task among %i', (count) => {
    const tasks = Array.from({ length: count }, (_, i) => ({ ...taskFixture, id: `t${i}`, title: `Task ${i}` }));
    tasks.push({ ...taskFixture, id: 't1', title: 'A later copy' });
    const store = new PelkrowStore({} as never);
    (store as unknown as { update(patch: object): void }).update({ tasks });
    const Title = ({ id }: { id: string }) => <i>{useListedTask(id)?.title ?? 'none'}</i>;
    const html = renderToString(
      <StoreProvider store={store}>
        <Title id="t1" />
        <Title id={`t${count - 1}`} />
        <Title id="nope" />
      </StoreProvider>,
    );
    expect(html).toBe(`<i>Task 1</i><i>Task ${count - 1}</i><i>none</i>`);
  });
});
