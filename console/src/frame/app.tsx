import { useCallback, useEffect, useRef, useState } from 'react';
import type { Task, TaskMode } from '../records';
import { entryOf, useListedTask, usePelkrowStore, useStoreData, useStoreSelector, useUserWork } from '../store';
import { useApi } from '../shared/api-context';
import { KillSwitchDialog, useKillSwitch, StopBanner } from '../shared/kill-switch';
import { allowAutonomous, nextMode } from '../shared/modes';
import { usePauseAll } from '../shared/pause-all';
import { loadStoredSetup, readSetupProgress, shouldOfferSetup } from '../shared/setup-progress';
import { taskControlKey, useTaskControls } from '../shared/use-task-controls';
import { useFocusKeeper } from '../shared/focus-keeper';
import { canFocus, focusIsLost, landFocus } from '../shared/focus-landing';
import { ApprovalAnnouncer } from './approval-announcer';
import { useRouteFocus } from './route-focus';
import { classifyTarget, globalKeyOutcome, type KeyAction } from './global-keys';
import { sessionRoute, toggleAgentsRoute } from './navigation';
import { Toasts } from './notices/toasts';
import { LoadProblems } from './load-problems';
import { OfflinePanel } from './offline-panel';
import { CommandPalette } from './palette/command-palette';
import type { CommandAction } from './palette/commands';
import { ShortcutsDialog } from './palette/shortcuts-dialog';
import { buildRoute, makeRoute, parseRoute, type Route } from './route';
import { RouteScreen } from './route-screen';
import { listenShellCommand } from './shell';
import { sessionOrder } from './sidebar/sessions';
import { Sidebar } from './sidebar/sidebar';
import { StatusLine } from './sidebar/status-line';
import { useHashRoute } from './use-hash-route';

/** The route as the hash holds it right now, which may be ahead of the last render. */
const currentRoute = () => parseRoute(window.location.hash);

export function App() {
  const [route, navigate] = useHashRoute();
  const api = useApi();
  const status = useStoreSelector((state) => state.status);
  const store = usePelkrowStore();
  // Only the open session's task and detail: the frame must not redraw when any other task changes.
  const task = useListedTask(route.taskId) ?? null;
  const detail = useStoreSelector((state) => (route.taskId === null ? null : (entryOf(state.details, route.taskId) ?? null)));
  const endpoints = useStoreSelector((state) => state.endpoints);
  const settings = useStoreData(status === 'online' ? 'settings' : null, (store) => store.settings());
  const killSwitch = useKillSwitch();
  const pauseAll = usePauseAll();
  const controls = useTaskControls();

  const [mode, setMode] = useState<TaskMode>('auto_edit');
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const firstRunChecked = useRef(false);
  const offline = status === 'offline';
  useOfflineFocus(offline);
  useFocusKeeper();
  useRouteFocus(buildRoute(route));
  const promptRef = useRef<HTMLTextAreaElement | null>(null);

  const openTask = useCallback((taskId: string) => navigate(makeRoute({ view: 'conversation', taskId })), [navigate]);
  const goAndFocus = useCallback(
    (next: Route) => {
      navigate(next);
      setTimeout(() => promptRef.current?.focus(), 0);
    },
    [navigate],
  );
  const newSession = useCallback(() => goAndFocus(makeRoute({ view: 'conversation' })), [goAndFocus]);
  const backToSession = useCallback(() => navigate(sessionRoute(currentRoute())), [navigate]);
  const toggleAgents = useCallback(() => navigate(toggleAgentsRoute(currentRoute())), [navigate]);
  const work = useUserWork();
  const pauseOrResume = () => {
    if (task === null) return;
    const taskId = task.id;
    const paused = task.pausedAt !== null && task.pausedAt !== undefined;
    // The same request as the workspace's buttons: refused while one of them runs, its failure shown there or as a notice.
    work.run(taskControlKey(taskId), () => (paused ? controls.resume(taskId) : controls.pause(taskId)), { label: paused ? 'Resume' : 'Pause' });
  };
  const autonomy = allowAutonomous(settings.data);
  const cycleMode = () => setMode((current) => nextMode(current, autonomy));

  // First run: offer the setup wizard once per page load, when the page opens on a blank conversation.
  useEffect(() => {
    if (firstRunChecked.current || status !== 'online' || api === null) return;
    firstRunChecked.current = true;
    if (route.view !== 'conversation' || route.taskId !== null) return;
    const ownEndpoints = endpoints.filter((endpoint) => endpoint.name !== 'claude').length;
    if (shouldOfferSetup(ownEndpoints, readSetupProgress(loadStoredSetup()))) navigate(makeRoute({ view: 'setup' }));
  }, [status, api, route, endpoints, navigate]);

  const run = (action: KeyAction) => {
    switch (action.kind) {
      case 'pause-task':
        return pauseOrResume();
      case 'kill-switch':
        return killSwitch.toggle();
      case 'focus-prompt':
        return promptRef.current?.focus();
      case 'go-and-focus':
        return goAndFocus(action.route);
      case 'new-session':
        return newSession();
      case 'toggle-agents':
        return toggleAgents();
      case 'navigate':
        return navigate(action.route);
      case 'open-palette':
        return setPaletteOpen(true);
      case 'open-shortcuts':
        return setShortcutsOpen(true);
      case 'set-mode':
        return setMode(action.mode);
      case 'back-to-session':
        return backToSession();
      case 'open-session':
        return openTask(action.taskId);
    }
  };

  // The window listeners are installed once and always see this render's state.
  const onKeyRef = useRef<(event: KeyboardEvent) => void>(() => {});
  onKeyRef.current = (event: KeyboardEvent) => {
    const target = event.target;
    const outcome = globalKeyOutcome(
      {
        key: event.key,
        code: event.code,
        metaKey: event.metaKey,
        ctrlKey: event.ctrlKey,
        shiftKey: event.shiftKey,
        altKey: event.altKey,
        defaultPrevented: event.defaultPrevented,
        target: classifyTarget(target, promptRef.current),
        inSidebar: target instanceof Element && target.closest('.sidebar') !== null,
      },
      { route, mode, allowAutonomous: autonomy, sessionIds: () => sessionOrder(store.getState().tasks, Date.now()).map((task) => task.id) },
    );
    if (outcome.preventDefault) event.preventDefault();
    if (outcome.action !== null) run(outcome.action);
  };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => onKeyRef.current(event);
    window.addEventListener('keydown', onKey);
    const stopShell = listenShellCommand(() => toggleAgents());
    return () => {
      window.removeEventListener('keydown', onKey);
      stopShell();
    };
  }, [toggleAgents]);

  const onPaletteAction = (action: CommandAction) => {
    if (action === 'new-session') newSession();
    else if (action === 'shortcuts') setShortcutsOpen(true);
    else if (action === 'stop-all') killSwitch.toggle();
    else pauseAll.toggle();
  };

  const selectTask = useCallback((selected: Task) => openTask(selected.id), [openTask]);
  const openShortcuts = useCallback(() => setShortcutsOpen(true), []);

  return (
    <div className="app" data-view={route.view}>
      <a
        className="skip-link"
        href="#main"
        onClick={(event) => {
          event.preventDefault();
          landFocus();
        }}
      >
        Skip to main content
      </a>
      <StopBanner />
      <Sidebar
        route={route}
        onSelect={selectTask}
        navigate={navigate}
        onNewTask={newSession}
        onShortcuts={openShortcuts}
      />
      <main className="app__main" id="main">
        {status === 'offline' ? (
          <OfflinePanel />
        ) : (
          <>
            <LoadProblems />
            <RouteScreen
              route={route}
              navigate={navigate}
              openTask={openTask}
              promptRef={promptRef}
              mode={mode}
              onCycleMode={cycleMode}
              backToSession={backToSession}
            />
          </>
        )}
      </main>
      <StatusLine task={task} detail={detail} mode={mode} />
      {shortcutsOpen ? <ShortcutsDialog onClose={() => setShortcutsOpen(false)} /> : null}
      {paletteOpen ? <CommandPalette onClose={() => setPaletteOpen(false)} onAction={onPaletteAction} /> : null}
      <KillSwitchDialog />
      <Toasts />
      <ApprovalAnnouncer />
    </div>
  );
}

/**
 * The offline panel covers the screen: the focus goes to the panel while it shows, and back to
 * where it last was on the screen (or the screen's landing) once it goes.
 */
function useOfflineFocus(offline: boolean): void {
  const last = useRef<Element | null>(null);
  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      if (event.target instanceof Element && event.target !== document.body && event.target.closest('.offline') === null) last.current = event.target;
    };
    document.addEventListener('focusin', onFocusIn, true);
    return () => document.removeEventListener('focusin', onFocusIn, true);
  }, []);
  const first = useRef(true);
  useEffect(() => {
    const wasFirst = first.current;
    first.current = false;
    if (offline) {
      // The screen that had the focus is hidden now; the panel's heading takes it.
      if (focusIsLost() || document.activeElement?.closest('.app__screen') != null) landFocus();
      return;
    }
    if (wasFirst || (!focusIsLost() && document.activeElement?.closest('.offline') == null)) return;
    if (canFocus(last.current)) last.current.focus();
    else landFocus();
  }, [offline]);
}
