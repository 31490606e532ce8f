import { memo } from 'react';
import { ApiError } from '../../api';
import type { NamedWorker, Preset, Roster, Task } from '../../records';
import { Badge, Button } from '../../look/kit';
import { ErrorLine, WorkerAvatar } from '../../shared';
import { useKeyedAction, usePelkrowStore, useStoreData, useStoreSelector, workKey } from '../../store';

const WORKERS_PANEL_KEY = workKey('workers', 'panel');
import { presetOptions } from '../settings/settings-model';
import { namedWorkerLine, rosterSummary, workersSummary, workerSlotView } from './workers-model';
import { outsideName } from '../../shared';
import { SafeName, OutsideText } from '../../shared';

const PRESET_HINT = 'Applies at once to tasks that start from now on; a task already under way keeps its preset.';

export function NamedWorkersList({
  roster,
  busy,
  onToggle,
}: {
  roster: Roster;
  busy: boolean;
  onToggle: (worker: NamedWorker, pause: boolean) => void;
}) {
  return (
    <section className="workers-panel__named" aria-label="Named workers">
      <p className="workers-panel__summary">{rosterSummary(roster)}</p>
      <ul className="workers-panel__slots">
        {roster.workers.map((worker) => (
          <li key={worker.id} className="workers-panel__slot">
            <WorkerAvatar
              role={worker.name}
              glyph={worker.avatar.glyph}
              size="sm"
              tone={worker.paused ? 'neutral' : worker.running.length > 0 ? 'success' : 'neutral'}
            />
            <span className="workers-panel__status">
              <SafeName text={namedWorkerLine(worker, roster)} />
            </span>
            <Button
              size="sm"
              variant="ghost"
              disabled={busy}
              aria-label={outsideName(`${worker.paused ? 'Resume' : 'Pause'} ${worker.name}`)}
              onClick={() => onToggle(worker, !worker.paused)}
            >
              {worker.paused ? 'Resume' : 'Pause'}
            </Button>
          </li>
        ))}
      </ul>
    </section>
  );
}

/** The preset in use, the worker slots and the named workers, each with its own pause. */
export const WorkersPanel = memo(function WorkersPanel({ tasks }: { tasks: readonly Task[] }) {
  const store = usePelkrowStore();
  const workers = useStoreSelector((state) => state.workers);
  const preset = useStoreSelector((state) => state.preset);
  const roster = useStoreSelector((state) => state.roster);
  // One change at a time in the panel, kept while the panel is away (another screen, offline).
  const changing = useKeyedAction(WORKERS_PANEL_KEY);
  const { busy, error } = changing;
  // Without a slot list (a Supervisor that answered something else), say why. A refusal keeps
  // the Supervisor's own words; an answer that is not a slot list gets a plain sentence.
  const missing = useStoreData(workers === null ? 'workers' : null, (current) =>
    current.refreshWorkers().catch((error: unknown) => {
      throw error instanceof ApiError ? error : new Error('the Supervisor answered with something other than a slot list');
    }),
  );

  const act = (label: string, action: () => Promise<unknown>) => changing.run(action, undefined, { label });
  const titles = new Map(tasks.map((task) => [task.id, task.title]));

  return (
    <div className="workers-panel">
      <div className="workers-panel__bar">
        {preset !== null ? (
          <select
            aria-label="Preset"
            title={PRESET_HINT}
            value={preset}
            disabled={busy}
            onChange={(event) => act('Preset', () => store.setPreset(event.target.value as Preset))}
          >
            {presetOptions.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        ) : null}
        {workers !== null ? <span className="workers-panel__summary">{workersSummary(workers)}</span> : null}
      </div>
      <ErrorLine className="workers-panel__error" message={error} />
      {workers === null && missing.error !== null ? (
        <p className="workers-panel__error" role="alert">
          The worker slots could not be read: <OutsideText as="span" text={missing.error} />
        </p>
      ) : null}
      {workers !== null ? (
        <ul className="workers-panel__slots" aria-label="Worker slots">
          {workers.workers.map((slot) => {
            const view = workerSlotView(slot, slot.taskId === null ? null : (titles.get(slot.taskId) ?? null));
            return (
              <li key={slot.slot} className="workers-panel__slot">
                <Badge tone={view.tone}>{slot.paused ? 'paused' : 'on'}</Badge>
                <span className="workers-panel__name">{view.name}</span>
                <span className="workers-panel__status">
                  <SafeName text={view.status} />
                </span>
                <Button
                  size="sm"
                  variant="ghost"
                  disabled={busy}
                  aria-label={view.actionLabel}
                  onClick={() =>
                    act(view.action === 'pause' ? 'Pause' : 'Resume', () =>
                      view.action === 'pause' ? store.pauseWorkers(slot.slot) : store.resumeWorkers(slot.slot),
                    )
                  }
                >
                  {view.action === 'pause' ? 'Pause' : 'Resume'}
                </Button>
              </li>
            );
          })}
        </ul>
      ) : null}
      {roster !== null && roster.workers.length > 0 ? (
        <NamedWorkersList
          roster={roster}
          busy={busy}
          onToggle={(worker, pause) =>
            act(pause ? 'Pause' : 'Resume', () => (pause ? store.pauseNamedWorker(worker.id) : store.resumeNamedWorker(worker.id)))
          }
        />
      ) : null}
    </div>
  );
});
