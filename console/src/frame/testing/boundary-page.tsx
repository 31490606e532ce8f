// A page with the frame's screen slot: a screen that throws while `screenBroken` is set, one whose
// chunk fails to load, and a frame button beside them that must keep working.
import { lazy, Suspense, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { ScreenBoundary } from '../screen-boundary';

declare global {
  interface Window {
    screenBroken: boolean;
  }
}
window.screenBroken = true;

function Flaky() {
  if (window.screenBroken) throw new Error('the task list is not an array');
  return <p id="screen-ok">Screen content</p>;
}

const Missing = lazy(() => Promise.reject(new Error('Failed to fetch dynamically imported module')));

function Page() {
  const [clicks, setClicks] = useState(0);
  return (
    <>
      <button id="frame" onClick={() => setClicks((n) => n + 1)}>
        frame {clicks}
      </button>
      <div id="flaky">
        <ScreenBoundary name="Agents">
          <Flaky />
        </ScreenBoundary>
      </div>
      <div id="missing">
        <ScreenBoundary name="Code">
          <Suspense fallback={null}>
            <Missing />
          </Suspense>
        </ScreenBoundary>
      </div>
    </>
  );
}

const root = document.getElementById('root');
if (root) createRoot(root).render(<Page />);
