// The "⋯" menu of the workspace head: discarding the task, behind a confirmation.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import type { Task } from '../../../records';
import { ConfirmDialog } from '../../../shared/confirm-dialog';
import { failureText } from '../../../shared/failure-text';
import { useModal } from '../../../shared/modal';
import { useTaskControls } from '../../../shared/use-task-controls';

/** The open menu owns the keyboard: Escape closes it (the page's Escape, stopping the agent, never sees it). */
function TaskMenuList({ onClose, button, children }: { onClose: () => void; button: RefObject<HTMLButtonElement | null>; children: ReactNode }) {
  const listRef = useRef<HTMLDivElement>(null);
  useModal(listRef, { onEscape: onClose, tab: 'close', returnFocus: button });
  return (
    <div ref={listRef} className="task-menu__list" role="menu" aria-label="Task actions" tabIndex={-1}>
      {children}
    </div>
  );
}

export function TaskMenu({ task }: { task: Task }) {
  const controls = useTaskControls();
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const wrapper = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || !wrapper.current?.contains(event.target)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);


  const discard = async () => {
    setBusy(true);
    setError(null);
    try {
      await controls.discard(task.id);
      setConfirming(false);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="task-menu" ref={wrapper}>
      <button
        ref={button}
        type="button"
        className="icon-button"
        aria-label="Task actions"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        ⋯
      </button>
      {open ? (
        <TaskMenuList onClose={() => setOpen(false)} button={button}>
          <button
            type="button"
            role="menuitem"
            className="task-menu__item task-menu__item--danger"
            onClick={() => {
              setOpen(false);
              setError(null);
              setConfirming(true);
            }}
          >
            Discard task…
          </button>
        </TaskMenuList>
      ) : null}
      {confirming ? (
        <ConfirmDialog
          title="Discard this task?"
          body="Its agent stops and its work is thrown away; this cannot be undone. To keep the work, use Stop instead and resume later."
          confirmLabel="Discard"
          busy={busy}
          error={error}
          onConfirm={() => void discard()}
          onCancel={() => setConfirming(false)}
        />
      ) : null}
    </div>
  );
}
