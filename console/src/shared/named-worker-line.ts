// A named worker in one line, as the agents screen's workers panel and the settings roster show it.
import type { NamedWorker, Roster } from '../records';
import type { Outside } from './outside-text';

/** "<name> · <type> · <state>", then the projects when it has any; a problem outranks the state. */
export function namedWorkerLine(worker: NamedWorker, roster: Pick<Roster, 'types'>): Outside {
  const type = roster.types.find((entry) => entry.id === worker.type && entry.repo === null)?.name ?? worker.type;
  const running = worker.running.length;
  const state =
    worker.problem ?? (worker.paused ? (running > 0 ? `paused, finishing ${running}` : 'paused') : running > 0 ? `running ${running}` : 'idle');
  const line = `${worker.name} · ${type} · ${state}`;
  return worker.projects.length > 0 ? `${line} · ${worker.projects.join(', ')}` : line;
}
