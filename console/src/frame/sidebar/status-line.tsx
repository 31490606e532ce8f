import { ModelChip, Dot } from '../../look';
import type { Task, TaskDetail, TaskMode } from '../../records';
import { isActive, useNow, useStoreSelector } from '../../store';
import { killSwitchCopy, stoppedByText } from '../../shared/kill-switch';
import { ModeChip } from '../../shared/mode-chip';
import { usageWindowView } from '../../shared/usage-window';
import { formatMoney, formatPercent } from '../format';
import { modelClass } from '../model-class';
import { currentModel, sessionCost } from '../task-status';
import { SafeName } from '../../shared/safe-name';
import { outsideName } from '../../shared/bidi';

export interface StatusLineProps {
  task: Task | null;
  detail: TaskDetail | null;
  mode?: TaskMode;
}

export function StatusLine({ task, detail, mode = 'auto_edit' }: StatusLineProps) {
  const status = useStoreSelector((state) => state.status);
  const streaming = useStoreSelector((state) => state.streaming);
  const killSwitch = useStoreSelector((state) => state.killSwitch);
  const windows = useStoreSelector((state) => state.windows);
  const parked = useStoreSelector((state) => state.parkedTasks);
  const endpoints = useStoreSelector((state) => state.endpoints);
  const tasks = useStoreSelector((state) => state.tasks);
  const now = useNow(1000);

  const live = status === 'online' && streaming;
  const connectionTone = live ? 'success' : status === 'offline' ? 'danger' : 'warning';
  const connectionText =
    status === 'online' && !streaming ? 'reconnecting' : status === 'online' ? 'connected' : status === 'offline' ? 'offline' : 'connecting';
  const running = tasks.filter((entry) => isActive(entry)).length;
  const model = detail === null ? null : currentModel(detail.steps);

  return (
    <footer className="statusline" aria-label="Status line">
      <span className="statusline__item" title={live ? 'Live event stream' : undefined}>
        <Dot tone={connectionTone} /> {connectionText}
      </span>
      {killSwitch?.engaged ? (
        <span
          className="statusline__item statusline__stop"
          title={`Stopped ${stoppedByText(killSwitch)}: no agent runs, sandboxes are offline`}
        >
          <span aria-hidden="true">■</span> all {killSwitchCopy.status}
        </span>
      ) : null}
      {mode !== 'auto_edit' ? (
        <span className="statusline__item">
          <ModeChip mode={mode} />
        </span>
      ) : null}
      {task !== null ? (
        <span className="statusline__item">
          <SafeName text={task.repo} />{' '}
          <span className="statusline__branch" title={outsideName(task.branch)}>
            <SafeName text={task.branch} />
          </span>
        </span>
      ) : null}
      {model !== null ? (
        <span className="statusline__item">
          <ModelChip kind={modelClass(model, endpoints)} model={model} />
        </span>
      ) : null}
      {windows.length === 0 ? (
        <span className="statusline__item muted">Claude idle</span>
      ) : (
        windows.map((window) => {
          const view = usageWindowView(window, now);
          let text = `Claude ${view.label}`;
          if (window.utilization !== null && !view.limited) text += ` · ${formatPercent(window.utilization)}`;
          // The share only means something next to a known utilization.
          if (window.utilization !== null && window.pelkrowShare > 0) text += ` (Pelkrow ${formatPercent(window.pelkrowShare)})`;
          if (view.countdown !== null) text += ` · ${view.countdown}`;
          return (
            <span
              key={window.endpoint}
              className={view.limited ? 'statusline__item tone-warning' : 'statusline__item'}
              title={view.usage ?? undefined}
            >
              {text}
            </span>
          );
        })
      )}
      {parked > 0 ? <span className="statusline__item tone-warning">{parked} parked</span> : null}
      <span className="statusline__spacer" />
      {running > 0 ? <span className="statusline__item">{running} running</span> : null}
      {task !== null ? (
        <span className="statusline__item" aria-label="Session cost">
          {formatMoney(detail === null ? 0 : sessionCost(detail.steps))}
        </span>
      ) : null}
    </footer>
  );
}
