// A page with the modals over a page that listens to keys as the console's frame does: a window
// listener for the global keys, and one that stops the agent on an Escape aimed at <body>.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { CommandPalette } from '../../frame/palette/command-palette';
import { ShortcutsDialog } from '../../frame/palette/shortcuts-dialog';
import { FileTree } from '../../screens/code/file-tree';
import { ConfirmDialog } from '../confirm-dialog';
import { useFocusKeeper } from '../focus-keeper';
import { KillSwitchButton, KillSwitchDialog, useKillSwitch } from '../kill-switch';
import { usePauseAll } from '../pause-all';
import { initialState, StoreProvider, type PelkrowStore, type StoreState } from '../../store';

declare global {
  interface Window {
    pageKeys: string[];
    agentStops: number;
    paletteActions: string[];
    finishConfirm: (ok: boolean) => void;
    finishPause: () => void;
    poolCalls: number;
  }
}
window.poolCalls = 0;

// Enough of a store for the kill switch and pause all: their calls wait until the test ends them.
const state: StoreState = { ...initialState, status: 'online', workers: { workers: [], allPaused: false } };
const store = {
  getState: () => state,
  subscribe: () => () => {},
  engageKillSwitch: () => new Promise(() => {}),
  pauseWorkers: () => {
    window.poolCalls += 1;
    return new Promise<void>((resolve) => (window.finishPause = resolve));
  },
} as unknown as PelkrowStore;

/** The frame's Ctrl+Shift+. beside the screen's own stop-all button. */
function StopAllKeys() {
  const killSwitch = useKillSwitch();
  const toggle = killSwitch.toggle;
  window.onkeydown = (event) => {
    if (event.ctrlKey && event.shiftKey && event.code === 'Period') toggle();
  };
  return <KillSwitchDialog />;
}

function PauseAllButton({ where }: { where: string }) {
  const pauseAll = usePauseAll();
  return (
    <button type="button" disabled={pauseAll.busy} onClick={pauseAll.toggle}>
      {pauseAll.label} ({where})
    </button>
  );
}
window.pageKeys = [];
window.agentStops = 0;
window.paletteActions = [];
window.addEventListener('keydown', (event) => {
  window.pageKeys.push(event.key);
  if (event.key === 'Escape' && !event.defaultPrevented && (!(event.target instanceof Element) || event.target === document.body)) {
    window.agentStops += 1;
  }
});

function Confirm({ onClose }: { onClose: () => void }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  return (
    <ConfirmDialog
      title="Stop every agent?"
      body="Every agent stops."
      confirmLabel="Stop everything"
      busy={busy}
      error={error}
      onCancel={onClose}
      onConfirm={() => {
        setBusy(true);
        setError(null);
        window.finishConfirm = (ok) => {
          setBusy(false);
          if (ok) onClose();
          else setError('The Supervisor refused');
        };
      }}
    />
  );
}

function Removable() {
  const [cards, setCards] = useState(['first', 'second']);
  return (
    <main>
      <h1>Cards</h1>
      {cards.map((card) => (
        <article key={card} data-focus-next="" tabIndex={0} aria-label={`Card ${card}`}>
          <button type="button" onClick={() => setCards((all) => all.filter((name) => name !== card))}>
            Approve {card}
          </button>
        </article>
      ))}
      <textarea aria-label="Prompt" data-focus-landing="" />
    </main>
  );
}

const FILES = ['README.md', 'src/index.ts', 'src/data/zip-codes.ts', 'src/util/empty.ts'];

function Page() {
  useFocusKeeper();
  const [open, setOpen] = useState<'confirm' | 'palette' | 'shortcuts' | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  return (
    <>
      <button type="button" onClick={() => setOpen('confirm')}>
        Open confirm
      </button>
      <button type="button" onClick={() => setOpen('palette')}>
        Open palette
      </button>
      <button type="button" onClick={() => setOpen('shortcuts')}>
        Open shortcuts
      </button>
      <div id="tree">
        <FileTree repo="demo" files={FILES} selected={selected} onOpen={setSelected} />
      </div>
      <Removable />
      {open === 'confirm' ? <Confirm onClose={() => setOpen(null)} /> : null}
      {open === 'palette' ? (
        <CommandPalette onClose={() => setOpen(null)} onAction={(action) => window.paletteActions.push(action)} />
      ) : null}
      {open === 'shortcuts' ? <ShortcutsDialog onClose={() => setOpen(null)} /> : null}
      <StoreProvider store={store}>
        <KillSwitchButton />
        <StopAllKeys />
        <PauseAllButton where="header" />
        <PauseAllButton where="menu" />
      </StoreProvider>
    </>
  );
}

createRoot(document.getElementById('root')!).render(<Page />);
