import { Fragment, useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { isActive, useStoreSelector } from '../../store';
import { keyTexts } from '../../shared/keys';
import { needsYouSummary } from '../../shared/needs-you';
import { automationStatus } from '../../shared/automation-status';
import { killSwitchCopy, useKillSwitch } from '../../shared/kill-switch';
import { usePauseAll } from '../../shared/pause-all';
import { useModal } from '../../shared/modal';
import { makeRoute, type Route, type ViewId } from '../route';
import { MenuIcon } from './icons';
import { isMenuKey, nextMenuIndex } from './menu-focus';

export interface AppMenuProps {
  route: Route;
  navigate: (route: Route) => void;
  onNewSession: () => void;
  onShortcuts: () => void;
}

interface MenuItem {
  label: string;
  hint?: string;
  hintTone?: 'info' | 'warning';
  view?: ViewId;
  disabled?: boolean;
  danger?: boolean;
  run: () => void;
}

export function AppMenu({ route, navigate, onNewSession, onShortcuts }: AppMenuProps) {
  const menuId = useId();
  const [open, setOpen] = useState(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);
  const itemRefs = useRef<(HTMLButtonElement | null)[]>([]);

  const tasks = useStoreSelector((state) => state.tasks);
  const approvals = useStoreSelector((state) => state.approvals);
  const automations = useStoreSelector((state) => state.automations);
  const pauseAll = usePauseAll();
  const killSwitch = useKillSwitch();
  const { command, shift } = keyTexts();

  const running = tasks.filter((task) => isActive(task)).length;
  const needsYou = needsYouSummary(tasks, approvals).count;
  const limited = automations === null ? 0 : automations.filter((a) => automationStatus(a).kind === 'limited').length;
  const toApprove = approvals.filter((a) => a.action === 'helpdesk_reply' && a.status === 'pending').length;

  const go = (view: ViewId) => () => navigate(makeRoute({ view, taskId: route.taskId }));
  const viewItem = (label: string, view: ViewId, extra: Partial<MenuItem> = {}): MenuItem => ({ label, view, run: go(view), ...extra });

  const groups: MenuItem[][] = [
    [
      { label: 'New session', hint: `${command}N`, run: onNewSession },
      viewItem('Agents', 'agents', running > 0 ? { hint: `${running} running`, hintTone: 'info' } : {}),
      viewItem('Inbox', 'inbox', needsYou > 0 ? { hint: String(needsYou), hintTone: 'warning' } : {}),
      viewItem('Models & routing', 'models'),
      viewItem('Usage', 'usage'),
      viewItem('Automations', 'automations', limited > 0 ? { hint: `${limited} paused`, hintTone: 'warning' } : {}),
      viewItem('Builds & deploys', 'ship'),
      viewItem('Tickets', 'tickets', toApprove > 0 ? { hint: `${toApprove} to approve`, hintTone: 'warning' } : {}),
      viewItem('Guests', 'guests'),
      viewItem('Code', 'code'),
    ],
    [
      viewItem('Themes & appearance', 'appearance'),
      viewItem('Settings', 'settings', { hint: `${command},` }),
      { label: 'Keyboard shortcuts', hint: `${command}/`, run: onShortcuts },
    ],
    [
      ...(pauseAll.available
        ? [{ label: pauseAll.allPaused ? 'Resume all agents' : 'Pause all agents', disabled: pauseAll.busy, run: pauseAll.toggle }]
        : []),
      killSwitch.engaged
        ? { label: 'Start again', run: killSwitch.toggle }
        : { label: killSwitchCopy.menu, hint: `${command}${shift}.`, danger: true, run: killSwitch.toggle },
    ],
  ];
  const items = groups.flat();
  const enabled = items.map((item) => !item.disabled);

  // Any move to another view or task closes the menu.
  useEffect(() => {
    setOpen(false);
  }, [route.view, route.taskId]);

  useEffect(() => {
    if (!open) return;
    const first = nextMenuIndex(enabled, -1, 'Home');
    if (first !== null) itemRefs.current[first]?.focus();
    const onPress = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (menuRef.current?.contains(target) || buttonRef.current?.contains(target)) return;
      setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
    // Only the opening moves the focus; later renders leave it where the user put it.
  }, [open]);

  // Escape and Tab are the modal's (it closes the menu); only the arrows are handled here.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (!isMenuKey(event.key)) return;
    event.preventDefault();
    event.stopPropagation();
    const current = itemRefs.current.findIndex((element) => element === document.activeElement);
    const next = nextMenuIndex(enabled, current, event.key);
    if (next !== null) itemRefs.current[next]?.focus();
  };

  let index = 0;
  return (
    <div className="app-menu-anchor">
      <button
        ref={buttonRef}
        type="button"
        className="menu-button"
        aria-label="Menu"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((value) => !value)}
      >
        <MenuIcon />
      </button>
      {open ? (
        <MenuBox boxRef={menuRef} id={menuId} button={buttonRef} onClose={() => setOpen(false)} onKeyDown={onKeyDown}>
          {groups.map((group, groupIndex) => (
            <Fragment key={groupIndex}>
              {groupIndex > 0 ? <hr className="app-menu__rule" /> : null}
              <div role="group" className="app-menu__group">
                {group.map((item) => {
                  const at = index++;
                  const current = item.view !== undefined && route.view === item.view;
                  return (
                    <button
                      key={item.label}
                      ref={(element) => {
                        itemRefs.current[at] = element;
                      }}
                      type="button"
                      role="menuitem"
                      tabIndex={-1}
                      disabled={item.disabled}
                      aria-current={current ? 'page' : undefined}
                      className={item.danger ? 'app-menu__item app-menu__item--danger' : 'app-menu__item'}
                      onClick={() => {
                        setOpen(false);
                        item.run();
                      }}
                    >
                      <span className="app-menu__label">{item.label}</span>
                      {item.hint !== undefined ? (
                        <span className={item.hintTone ? `app-menu__hint tone-${item.hintTone}` : 'app-menu__hint'}>{item.hint}</span>
                      ) : null}
                    </button>
                  );
                })}
              </div>
            </Fragment>
          ))}
        </MenuBox>
      ) : null}
    </div>
  );
}

/** The open menu owns the keyboard: no key pressed inside it (a "j") reaches the page's own keys. */
function MenuBox({
  boxRef,
  id,
  button,
  onClose,
  onKeyDown,
  children,
}: {
  boxRef: RefObject<HTMLDivElement | null>;
  id: string;
  button: RefObject<HTMLButtonElement | null>;
  onClose: () => void;
  onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => void;
  children: ReactNode;
}) {
  useModal(boxRef, { onEscape: onClose, tab: 'close', returnFocus: button });
  return (
    <div ref={boxRef} id={id} className="app-menu" role="menu" aria-label="Menu" tabIndex={-1} onKeyDown={onKeyDown}>
      {children}
    </div>
  );
}
