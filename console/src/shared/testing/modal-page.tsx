// A page with the modals over a page that listens to keys as the console's frame does: a window
// listener for the global keys, and one that stops the agent on an Escape aimed at <body>.
import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import { CommandPalette } from '../../frame/palette/command-palette';
import { ShortcutsDialog } from '../../frame/palette/shortcuts-dialog';
import { FileTree } from '../../screens/code/file-tree';
import { ConfirmDialog } from '../confirm-dialog';
import { useFocusKeeper } from '../focus-keeper';

declare global {
  interface Window {
    pageKeys: string[];
    agentStops: number;
    paletteActions: string[];
    finishConfirm: (ok: boolean) => void;
  }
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
    </>
  );
}

createRoot(document.getElementById('root')!).render(<Page />);
