import { useEffect, useId, useRef, type KeyboardEvent, type MouseEvent } from 'react';
import { Kbd } from '../../look';
import { shortcutRows } from '../../shared/keys';
import { useFocusReturn } from '../../shared/focus-return';

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const titleId = useId();
  const closeRef = useRef<HTMLButtonElement>(null);
  useFocusReturn();
  useEffect(() => {
    closeRef.current?.focus();
  }, []);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    } else if (event.key === 'Tab') {
      // The one button keeps the focus while the dialog is open.
      event.preventDefault();
      closeRef.current?.focus();
    }
  };
  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <div className="dialog-backdrop" onMouseDown={onBackdrop}>
      <div className="dialog shortcuts" role="dialog" aria-modal="true" aria-labelledby={titleId} onKeyDown={onKeyDown}>
        <h2 className="dialog__title" id={titleId}>
          Keyboard shortcuts
        </h2>
        <dl className="shortcuts__list">
          {shortcutRows().map((row) => (
            <div className="shortcuts__row" key={row.keys}>
              <dt>
                <Kbd>{row.keys}</Kbd>
              </dt>
              <dd>{row.does}</dd>
            </div>
          ))}
        </dl>
        <div className="dialog__actions">
          <button ref={closeRef} type="button" className="pk-btn pk-btn--secondary" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
