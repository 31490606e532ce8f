// A page that renders a diff view on demand and reports how long the first render took.
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { DiffView } from '../../src/screens/review/diff';
import '../../src/look/styles/index.css';

declare global {
  interface Window {
    diffBench?: {
      render(text: string): Promise<{ renderMs: number; paintMs: number; rows: number; allMs: number; allRows: number }>;
    };
  }
}

let root: Root | null = null;

window.diffBench = {
  async render(text: string) {
    root?.unmount();
    const host = document.getElementById('root')!;
    root = createRoot(host);
    const began = performance.now();
    flushSync(() => root!.render(<DiffView text={text} />));
    const renderMs = performance.now() - began;
    // The frame after the commit: style, layout and paint of the new rows.
    const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    await frame();
    const paintMs = performance.now() - began;
    const rows = host.querySelectorAll('tr').length;
    // Then every file, frame by frame, until no more rows come.
    let allRows = rows;
    let allMs = paintMs;
    for (let still = 0; still < 3; ) {
      await frame();
      const now = host.querySelectorAll('tr').length;
      if (now === allRows) still++;
      else {
        still = 0;
        allRows = now;
        allMs = performance.now() - began;
      }
    }
    return { renderMs, paintMs, rows, allMs, allRows };
  },
};
