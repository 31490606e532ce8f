// A page that mounts the diff view, the tab strip and the approval card on demand, for driving
// them in Chromium. The approval card talks to a store stand-in that records its calls.
import { useState } from 'react';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import type { Approval } from '../../records';
import { initialState, StoreProvider, type PelkrowStore } from '../../store';
import { ApprovalCard } from '../approvals';
import { DiffView, Tabs } from '../review/diff';

interface StoreCall {
  method: string;
  args: unknown[];
}

declare global {
  interface Window {
    componentsPage?: {
      mountDiff(text: string): void;
      mountTabs(): void;
      mountCard(approval: Approval, fail: string | null): void;
      calls: StoreCall[];
      answer(): void;
    };
  }
}

let root: Root | null = null;
function mount(node: React.ReactNode) {
  root?.unmount();
  root = createRoot(document.getElementById('root')!);
  flushSync(() => root!.render(node));
}

function TabsProbe() {
  const [value, setValue] = useState('b');
  const tabs = [
    { id: 'a', label: 'Alpha' },
    { id: 'b', label: 'Beta' },
    { id: 'c', label: 'Gamma' },
  ];
  return (
    <Tabs label="Probe" tabs={tabs} value={value} onChange={setValue}>
      <p id="panel">{value}</p>
    </Tabs>
  );
}

const calls: StoreCall[] = [];
let settle: () => void = () => {};

function fakeStore(fail: string | null): PelkrowStore {
  const record =
    (method: string) =>
    (...args: unknown[]) => {
      calls.push({ method, args });
      if (fail !== null) return Promise.reject(new Error(fail));
      // Held until the test lets it go, so the card's running state can be seen.
      return new Promise<void>((resolve) => {
        settle = resolve;
      });
    };
  return {
    getState: () => initialState,
    subscribe: () => () => {},
    decide: record('decide'),
    answer: record('answer'),
  } as unknown as PelkrowStore;
}

window.componentsPage = {
  mountDiff: (text) => mount(<DiffView text={text} repo="standin/demo" taskId="t1" />),
  mountTabs: () => mount(<TabsProbe />),
  mountCard: (approval, fail) => {
    calls.length = 0;
    mount(
      <StoreProvider store={fakeStore(fail)}>
        <button id="before">before</button>
        <ApprovalCard approval={approval} />
      </StoreProvider>,
    );
  },
  calls,
  answer: () => settle(),
};
