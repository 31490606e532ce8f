import { useId, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent } from 'react';
import { isComposingKey, keyTexts } from '../../shared/keys';
import { useModal } from '../../shared/modal';
import { goToHash } from '../route';
import { clampActive, moveActive, paletteResults, type CommandAction, type PaletteResult } from './commands';

export interface CommandPaletteProps {
  onClose: () => void;
  onAction: (action: CommandAction) => void;
}

export function CommandPalette({ onClose, onAction }: CommandPaletteProps) {
  const listId = useId();
  const optionId = useId();
  const inputRef = useRef<HTMLInputElement>(null);
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const results = useMemo(() => paletteResults(query), [query]);
  const current = clampActive(active, results.length);
  const boxRef = useRef<HTMLDivElement>(null);
  useModal(boxRef, { onEscape: onClose, initialFocus: inputRef });

  const choose = (result: PaletteResult | undefined) => {
    if (result === undefined) return;
    onClose();
    if ('hash' in result.target) goToHash(result.target.hash);
    else onAction(result.target.action);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      setActive(moveActive(current, results.length, event.key === 'ArrowDown' ? 1 : -1));
    } else if (event.key === 'Enter' && !isComposingKey(event)) {
      event.preventDefault();
      choose(results[current]);
    }
  };
  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  const optionDomId = (index: number) => `${optionId}-${index}`;
  return (
    <div className="dialog-backdrop" onMouseDown={onBackdrop}>
      <div ref={boxRef} className="dialog palette" role="dialog" aria-modal="true" aria-label="Go to" tabIndex={-1} onKeyDown={onKeyDown}>
        <input
          ref={inputRef}
          className="palette__input"
          role="combobox"
          aria-expanded="true"
          aria-controls={listId}
          aria-activedescendant={results.length > 0 ? optionDomId(current) : undefined}
          aria-label="Search screens, settings and actions"
          placeholder={`Go to a screen, a setting or an action…  (${keyTexts().command}P)`}
          autoComplete="off"
          spellCheck={false}
          value={query}
          onChange={(event) => {
            setQuery(event.target.value);
            setActive(0);
          }}
        />
        <div className="palette__list" id={listId} role="listbox" aria-label="Results">
          {results.length === 0 ? (
            <p className="palette__empty">Nothing matches.</p>
          ) : (
            results.map((result, index) => (
              <div
                key={result.id}
                id={optionDomId(index)}
                role="option"
                aria-selected={index === current}
                className={index === current ? 'palette__item is-active' : 'palette__item'}
                onMouseEnter={() => setActive(index)}
                onMouseDown={(event) => {
                  event.preventDefault();
                  choose(result);
                }}
              >
                <span className="palette__label">{result.label}</span>
                <span className="palette__detail">{result.detail}</span>
              </div>
            ))
          )}
        </div>
      </div>
    </div>
  );
}
