// The console's tab strip: one tab list and one panel, moved through with the arrow keys.
import { useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { classNames } from '../../../look';

export interface TabEntry {
  id: string;
  label: string;
}

export interface TabsProps {
  label: string;
  tabs: readonly TabEntry[];
  value: string;
  onChange: (id: string) => void;
  className?: string;
  children?: ReactNode;
}

/** A labelled tab list whose selected tab labels the one panel. */
export function Tabs({ label, tabs, value, onChange, className, children }: TabsProps) {
  const base = useId();
  const buttons = useRef(new Map<string, HTMLButtonElement>());
  const tabId = (id: string) => `${base}-tab-${id}`;
  const selected = tabs.find((tab) => tab.id === value) ?? tabs[0];

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (tabs.length === 0) return;
    const at = Math.max(0, tabs.findIndex((tab) => tab.id === selected?.id));
    let next: number;
    switch (event.key) {
      case 'ArrowRight':
        next = (at + 1) % tabs.length;
        break;
      case 'ArrowLeft':
        next = (at - 1 + tabs.length) % tabs.length;
        break;
      case 'Home':
        next = 0;
        break;
      case 'End':
        next = tabs.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    const id = tabs[next]!.id;
    onChange(id);
    buttons.current.get(id)?.focus();
  };

  return (
    <div className={classNames('tabs', className)}>
      <div className="tabs__list" role="tablist" aria-label={label} onKeyDown={onKeyDown}>
        {tabs.map((tab) => {
          const isSelected = tab.id === selected?.id;
          return (
            <button
              key={tab.id}
              ref={(element) => {
                if (element === null) buttons.current.delete(tab.id);
                else buttons.current.set(tab.id, element);
              }}
              id={tabId(tab.id)}
              type="button"
              role="tab"
              className="tabs__tab"
              aria-selected={isSelected}
              aria-controls={`${base}-panel`}
              tabIndex={isSelected ? 0 : -1}
              onClick={() => onChange(tab.id)}
            >
              {tab.label}
            </button>
          );
        })}
      </div>
      <div
        className="tabs__panel"
        role="tabpanel"
        id={`${base}-panel`}
        aria-labelledby={selected === undefined ? undefined : tabId(selected.id)}
      >
        {children}
      </div>
    </div>
  );
}
