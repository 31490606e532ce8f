import { useId, useRef, type MouseEvent } from 'react';
import { Kbd } from '../../look';
import { shortcutRows } from '../../shared/keys';
import { useModal } from '../../shared/modal';

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const titleId = useId();
  const closeRef = useRef<HTMLButtonElement>(null);
  const boxRef = useRef<HTMLDivElement>(null);
  useModal(boxRef, { onEscape: onClose, initialFocus: closeRef });
  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <div className="dialog-backdrop" onMouseDown={onBackdrop}>
      <div className="dialog shortcuts" ref={boxRef} role="dialog" aria-modal="true" aria-labelledby={titleId} tabIndex={-1}>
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
