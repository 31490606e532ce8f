// The "⋯" menu of the workspace head: discarding the task, behind a confirmation.
import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import type { Task } from '../../../records';
import { ConfirmDialog } from '../../../shared/confirm-dialog';
import { useModal } from '../../../shared/modal';
import { useTaskControls } from '../../../shared/use-task-controls';
import { useKeyedAction, workKey } from '../../../store';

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
  // Bound to this task for good: the view is keyed by the task, and the request by its id.
  const discarding = useKeyedAction(workKey('task', task.id, 'discard'), 'Discard');
  const { busy, error, setError } = discarding;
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


  const taskId = task.id;
  const discard = () => discarding.run(() => controls.discard(taskId), () => setConfirming(false));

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
          onConfirm={discard}
          onCancel={() => setConfirming(false)}
        />
      ) : null}
    </div>
  );
}
