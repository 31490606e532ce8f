// The "⋯" menu of the workspace head: discarding the task, behind a confirmation.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { Task } from '../../../records';
import { ConfirmDialog } from '../../../shared/confirm-dialog';
import { failureText } from '../../../shared/failure-text';
import { useTaskControls } from '../../../shared/use-task-controls';

export function TaskMenu({ task }: { task: Task }) {
  const controls = useTaskControls();
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const wrapper = useRef<HTMLDivElement>(null);
  const button = useRef<HTMLButtonElement>(null);
  const firstItem = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    if (!open) return;
    firstItem.current?.focus();
    const onDown = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || !wrapper.current?.contains(event.target)) setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open]);

  const onMenuKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    // Taken here: the page's own Escape (stopping the agent) must not see it.
    event.preventDefault();
    event.stopPropagation();
    setOpen(false);
    button.current?.focus();
  };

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
        <div className="task-menu__list" role="menu" aria-label="Task actions" onKeyDown={onMenuKey}>
          <button
            ref={firstItem}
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
        </div>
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
