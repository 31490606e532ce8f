// A page with one windowed list of 500 buttons in a short scroller, drawing no row beyond the
// view but those the focus keeps, for driving the list's focus in Chromium.
import { useRef } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { WindowedList } from '../windowed-list';
import { useWindowedRows } from '../windowed-rows';

const ITEMS = Array.from({ length: 500 }, (_, i) => `Item ${i + 1}`);

function Probe() {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const listRef = useRef<HTMLElement | null>(null);
  const rows = useWindowedRows({ count: ITEMS.length, keyOf: (i) => ITEMS[i]!, scrollRef, listRef, estimate: 40, overscan: 0 });
  return (
    <div ref={scrollRef} style={{ height: 400, overflow: 'auto' }}>
      <WindowedList
        as="ul"
        className="probe-list"
        listRef={listRef}
        rows={rows}
        items={ITEMS}
        style={{ display: 'flex', flexDirection: 'column', margin: 0 }}
        render={(item) => (
          <li key={item} style={{ height: 40, listStyle: 'none' }}>
            <button>{item}</button>
          </li>
        )}
      />
    </div>
  );
}

flushSync(() => createRoot(document.getElementById('root')!).render(<Probe />));
