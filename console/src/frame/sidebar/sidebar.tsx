import { useEffect, useMemo, useRef, type MouseEvent, type ReactNode } from 'react';
import { Dot, Kbd } from '../../look';
import type { Task } from '../../records';
import { isActive, useNow, useStoreSelector } from '../../store';
import { keyTexts } from '../../shared/keys';
import { needsYouSummary } from '../../shared/needs-you';
import { makeRoute, type Route, type ViewId } from '../route';
import { taskStatus, taskStatusTones } from '../task-status';
import { AppMenu } from './app-menu';
import { Brand } from './brand';
import { AgentsIcon, InboxIcon, PlusIcon } from './icons';
import { sessionAge, sessionGroups } from './sessions';

export interface SidebarProps {
  route: Route;
  onSelect: (task: Task) => void;
  navigate: (route: Route) => void;
  onNewTask: () => void;
  onShortcuts: () => void;
}

interface SideLinkProps {
  route: Route;
  view: ViewId;
  label: string;
  navigate: (route: Route) => void;
  icon?: ReactNode;
  extra?: ReactNode;
}

function SideLink({ route, view, label, navigate, icon, extra }: SideLinkProps) {
  const active = route.view === view;
  return (
    <button
      type="button"
      className={active ? 'side-link side-link--active' : 'side-link'}
      aria-current={active ? 'page' : undefined}
      onClick={() => navigate(makeRoute({ view, taskId: route.taskId }))}
    >
      {icon}
      <span className="side-link__label">{label}</span>
      {extra}
    </button>
  );
}

export function Sidebar({ route, onSelect, navigate, onNewTask, onShortcuts }: SidebarProps) {
  const tasks = useStoreSelector((state) => state.tasks);
  const approvals = useStoreSelector((state) => state.approvals);
  const now = useNow(30_000);
  const groups = useMemo(() => sessionGroups(tasks, now), [tasks, now]);
  const running = useMemo(() => tasks.filter((task) => isActive(task)).length, [tasks]);
  const needsYou = useMemo(() => needsYouSummary(tasks, approvals).count, [tasks, approvals]);
  const listRef = useRef<HTMLDivElement>(null);

  // Keep the open session in sight when the route moves to it.
  useEffect(() => {
    if (route.taskId === null) return;
    const links = listRef.current?.querySelectorAll<HTMLElement>('[data-task-id]') ?? [];
    for (const link of links) {
      if (link.dataset.taskId === route.taskId) {
        link.scrollIntoView?.({ block: 'nearest' });
        break;
      }
    }
  }, [route.taskId]);

  const open = (task: Task) => (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    onSelect(task);
  };

  return (
    <nav className="sidebar" aria-label="Sessions">
      <div className="sidebar__top">
        <AppMenu route={route} navigate={navigate} onNewSession={onNewTask} onShortcuts={onShortcuts} />
        <Brand />
      </div>
      <button type="button" className="new-session" onClick={onNewTask}>
        <PlusIcon />
        <span>New session</span>
        <Kbd>{keyTexts().command}N</Kbd>
      </button>
      <div className="sidebar__links">
        <SideLink
          route={route}
          view="agents"
          label="Agents"
          navigate={navigate}
          icon={<AgentsIcon />}
          extra={running > 0 ? <span className="side-link__count tone-info">{running} running</span> : null}
        />
        <SideLink
          route={route}
          view="inbox"
          label="Inbox"
          navigate={navigate}
          icon={<InboxIcon />}
          extra={
            needsYou > 0 ? (
              <span className="side-link__badge" aria-label={`${needsYou} need you`}>
                {needsYou}
              </span>
            ) : null
          }
        />
      </div>
      <div className="sidebar__sessions" ref={listRef}>
        {tasks.length === 0 ? (
          <p className="sidebar__empty">No sessions yet.</p>
        ) : (
          groups.map((group) => (
            <section key={group.repo} aria-label={group.repo}>
              <h2 className="sidebar__repo">{group.repo}</h2>
              <ul className="sessions">
                {group.tasks.map((task) => {
                  const status = taskStatusTones[taskStatus(task)];
                  const selected = route.view === 'conversation' && route.taskId === task.id;
                  const classes = ['session-link'];
                  if (selected) classes.push('session-link--selected');
                  if (status.tone === 'success') classes.push('session-link--done');
                  return (
                    <li key={task.id}>
                      <a
                        className={classes.join(' ')}
                        href={`#/tasks/${encodeURIComponent(task.id)}`}
                        aria-current={selected ? 'true' : undefined}
                        data-task-id={task.id}
                        onClick={open(task)}
                      >
                        <Dot tone={status.tone} />
                        <span className="session-link__title">{task.title}</span>
                        <span className="pk-sr-only">, {status.label}</span>
                        <span className="session-link__age">{sessionAge(task.createdAt, now)}</span>
                      </a>
                    </li>
                  );
                })}
              </ul>
            </section>
          ))
        )}
      </div>
      <div className="sidebar__footer">
        <SideLink route={route} view="models" label="Models & usage" navigate={navigate} />
        <SideLink route={route} view="settings" label="Settings" navigate={navigate} />
      </div>
    </nav>
  );
}
