import { memo, useCallback, useDeferredValue, useEffect, useMemo, useRef, type MouseEvent, type ReactNode, type RefObject } from 'react';
import { Dot, Kbd, type Tone } from '../../look';
import type { Task } from '../../records';
import { isActive, useNow, useStoreSelector } from '../../store';
import { keyTexts } from '../../shared/keys';
import { needsYouSummary } from '../../shared/needs-you';
import { makeRoute, type Route, type ViewId } from '../route';
import { taskStatus, taskStatusTones } from '../task-status';
import { AppMenu } from './app-menu';
import { Brand } from './brand';
import { AgentsIcon, InboxIcon, PlusIcon } from './icons';
import { sessionAge, sessionGroups, type SessionGroup } from './sessions';
import { SafeName } from '../../shared/safe-name';
import type { Outside } from '../../shared/outside-text';
import { useWindowedRows } from '../../shared/windowed-rows';
import { WindowedList } from '../../shared/windowed-list';

/** A session row's height before it was ever drawn. */
const SESSION_ROW_ESTIMATE = 30;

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

interface SessionRowProps {
  id: string;
  title: Outside;
  tone: Tone;
  label: string;
  age: string;
  selected: boolean;
  onOpen: (id: string) => void;
}

// A row gets only what it shows, so a change to one task or a reloaded list redraws the rows that differ.
const SessionRow = memo(function SessionRow({ id, title, tone, label, age, selected, onOpen }: SessionRowProps) {
  const classes = ['session-link'];
  if (selected) classes.push('session-link--selected');
  if (tone === 'success') classes.push('session-link--done');
  const open = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    onOpen(id);
  };
  return (
    <li>
      <a
        className={classes.join(' ')}
        href={`#/tasks/${encodeURIComponent(id)}`}
        aria-current={selected ? 'true' : undefined}
        data-task-id={id}
        onClick={open}
      >
        <Dot tone={tone} />
        <span className="session-link__title">
          <SafeName text={title} />
        </span>
        <span className="pk-sr-only">, {label}</span>
        <span className="session-link__age">{age}</span>
      </a>
    </li>
  );
});

interface SessionGroupRowsProps {
  tasks: readonly Task[];
  now: number;
  selectedId: string | null;
  /** The task whose row the list brings into view when it changes. */
  revealId: string | null;
  onOpen: (id: string) => void;
  scrollRef: RefObject<HTMLElement | null>;
}

// A repository's sessions: only the rows near the sidebar's view are in the page, so thousands
// of sessions cost what a screenful does on every frame, not only when they are built.
const SessionGroupRows = memo(function SessionGroupRows({ tasks, now, selectedId, revealId, onOpen, scrollRef }: SessionGroupRowsProps) {
  const listRef = useRef<HTMLUListElement>(null);
  const keyOf = useCallback((index: number) => tasks[index]!.id, [tasks]);
  const rows = useWindowedRows({ count: tasks.length, keyOf, scrollRef, listRef, estimate: SESSION_ROW_ESTIMATE, overscan: 10 });
  const { scrollToItem } = rows;
  const tasksRef = useRef(tasks);
  useEffect(() => {
    tasksRef.current = tasks;
  });
  // Keep the open session in sight when the route moves to it.
  useEffect(() => {
    if (revealId === null) return;
    const index = tasksRef.current.findIndex((task) => task.id === revealId);
    if (index >= 0) scrollToItem(index);
  }, [revealId, scrollToItem]);

  return (
    <WindowedList
      as="ul"
      className="sessions"
      listRef={listRef}
      rows={rows}
      items={tasks}
      render={(task) => {
        const status = taskStatusTones[taskStatus(task)];
        return (
          <SessionRow
            key={task.id}
            id={task.id}
            title={task.title}
            tone={status.tone}
            label={status.label}
            age={sessionAge(task.createdAt, now)}
            selected={selectedId === task.id}
            onOpen={onOpen}
          />
        );
      }}
    />
  );
});

interface SessionListProps {
  groups: readonly SessionGroup[];
  empty: boolean;
  now: number;
  selectedId: string | null;
  revealId: string | null;
  onOpen: (id: string) => void;
  scrollRef: RefObject<HTMLElement | null>;
}

// Apart from the rest of the sidebar, so a change of screen that leaves the open session alone
// does not walk the rows.
const SessionList = memo(function SessionList({ groups, empty, now, selectedId, revealId, onOpen, scrollRef }: SessionListProps) {
  if (empty) return <p className="sidebar__empty">No sessions yet.</p>;
  return groups.map((group) => (
    <section key={group.repo} aria-label={group.repo}>
      <h2 className="sidebar__repo">{group.repo}</h2>
      <SessionGroupRows tasks={group.tasks} now={now} selectedId={selectedId} revealId={revealId} onOpen={onOpen} scrollRef={scrollRef} />
    </section>
  ));
});

export const Sidebar = memo(function Sidebar({ route, onSelect, navigate, onNewTask, onShortcuts }: SidebarProps) {
  // The list follows a task change after the screen that shows the task has been drawn.
  const tasks = useDeferredValue(useStoreSelector((state) => state.tasks));
  const approvals = useDeferredValue(useStoreSelector((state) => state.approvals));
  const now = useNow(30_000);
  const groups = useMemo(() => sessionGroups(tasks, now), [tasks, now]);
  const running = useMemo(() => tasks.filter((task) => isActive(task)).length, [tasks]);
  const needsYou = useMemo(() => needsYouSummary(tasks, approvals).count, [tasks, approvals]);
  const listRef = useRef<HTMLDivElement>(null);
  const selectedId = route.view === 'conversation' ? route.taskId : null;

  // One handler for every row, reading the list as it is at the click.
  const tasksRef = useRef(tasks);
  const onSelectRef = useRef(onSelect);
  useEffect(() => {
    tasksRef.current = tasks;
    onSelectRef.current = onSelect;
  });
  const openRow = useCallback((id: string) => {
    const task = tasksRef.current.find((entry) => entry.id === id);
    if (task !== undefined) onSelectRef.current(task);
  }, []);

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
        <SessionList
          groups={groups}
          empty={tasks.length === 0}
          now={now}
          selectedId={selectedId}
          revealId={route.taskId}
          onOpen={openRow}
          scrollRef={listRef}
        />
      </div>
      <div className="sidebar__footer">
        <SideLink route={route} view="models" label="Models & usage" navigate={navigate} />
        <SideLink route={route} view="settings" label="Settings" navigate={navigate} />
      </div>
    </nav>
  );
});
