import { useEffect, useId, useRef, type MouseEvent, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useModal } from './modal';

export interface ConfirmDialogProps {
  title: string;
  body?: ReactNode;
  confirmLabel: string;
  /** The button that leaves things as they are; "Cancel" unless it says more. */
  cancelLabel?: string;
  tone?: 'danger' | 'primary';
  busy?: boolean;
  error?: string | null;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  title,
  body,
  confirmLabel,
  cancelLabel = 'Cancel',
  tone = 'danger',
  busy = false,
  error,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const titleId = useId();
  const bodyId = useId();
  const boxRef = useRef<HTMLDivElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  useModal(boxRef, {
    // Escape while busy does nothing: the request runs on and its outcome shows here.
    onEscape: () => {
      if (!busy) onCancel();
    },
    initialFocus: cancelRef,
  });

  // The question belongs to the place it was asked on: a route change (history back, a menu
  // command, the tray) closes it, busy or not; a request already sent ends on its own.
  const latestCancel = useLatestCallback(onCancel);
  useEffect(() => {
    const onRoute = () => latestCancel.current();
    window.addEventListener('hashchange', onRoute);
    return () => window.removeEventListener('hashchange', onRoute);
  }, [latestCancel]);

  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget && !busy) onCancel();
  };

  // Drawn at the top of the document: no positioned or transformed ancestor can shrink the
  // backdrop, which must cover the whole window so that no press reaches the page behind.
  return createPortal(
    <div className="dialog-backdrop" onMouseDown={onBackdrop}>
      <div
        className={`dialog dialog--${tone}`}
        ref={boxRef}
        role="alertdialog"
        aria-modal="true"
        tabIndex={-1}
        aria-labelledby={titleId}
        aria-describedby={body !== undefined && body !== null ? bodyId : undefined}
      >
        <h2 className="dialog__title" id={titleId}>
          {title}
        </h2>
        {body !== undefined && body !== null ? (
          <div className="dialog__body" id={bodyId}>
            {body}
          </div>
        ) : null}
        {error ? (
          <p className="dialog__error tone-danger" role="alert">
            {error}
          </p>
        ) : null}
        <div className="dialog__actions">
          <button ref={cancelRef} type="button" className="pk-btn pk-btn--ghost" disabled={busy} onClick={onCancel}>
            {cancelLabel}
          </button>
          <button type="button" className={`pk-btn pk-btn--${tone}`} disabled={busy} onClick={onConfirm}>
            {busy ? 'Working…' : confirmLabel}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}

function useLatestCallback(callback: () => void): { readonly current: () => void } {
  const ref = useRef(callback);
  ref.current = callback;
  return ref;
}
