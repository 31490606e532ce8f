// A page that asks for the same task details on every tick, as the agents screen does, from a
// store whose detail requests fail; the page counts the requests per task.
import { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { PelkrowStore, StoreProvider } from '../../../store';
import { usePreload } from '../use-preload';

declare global {
  interface Window {
    detailCalls: Record<string, number>;
    preloadIds: string[];
  }
}
window.detailCalls = {};
window.preloadIds = ['a', 'b'];

const client = {
  getTask: (id: string) => {
    window.detailCalls[id] = (window.detailCalls[id] ?? 0) + 1;
    return Promise.reject(new Error(`No task ${id}`));
  },
  listTaskEvents: () => Promise.resolve({ events: [] }),
};
const store = new PelkrowStore(client as never);

function Ticking() {
  const [tick, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((n) => n + 1), 10);
    return () => clearInterval(timer);
  }, []);
  // A new array on every tick, as a memo over the clock gives.
  usePreload([...window.preloadIds]);
  return <p id="tick">{tick}</p>;
}

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StoreProvider store={store}>
      <Ticking />
    </StoreProvider>,
  );
}
