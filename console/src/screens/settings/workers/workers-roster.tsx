// The named-workers panel: the roster's named workers, adding, editing and removing them. The
// roster is the store's, which follows `roster.changed`: a worker paused or renamed elsewhere
// shows here at once, and an open edit shows it for every field the user has not changed.
import { useCallback } from 'react';
import type { ApiClient } from '../../../api';
import { Badge, Button, Spinner } from '../../../look/kit';
import type { NamedWorker, NamedWorkerRequest } from '../../../records';
import { ErrorLine, namedWorkerLine, outsideName, SafeName, useLoader, WorkerAvatar } from '../../../shared';
import { useDraft, useKeyedAction, useStoreSelector, useUserWork, workKey } from '../../../store';
import { NamedWorkerForm } from './named-worker-form';
import { emptyWorkerValues, workerUpdate, workerValues, type WorkerEdits } from './worker-model';
import { OutsideText } from '../../../shared/outside-text';


const EDITING = workKey('settings', 'workers', 'editing');
/** The form's draft and save of one worker ('new' for the one being added). */
export const workerFormKey = (id: string) => workKey('worker', id, 'form');

export function WorkersRoster({ api }: { api: ApiClient }) {
  const work = useUserWork();
  const followed = useStoreSelector((state) => state.roster);
  const repos = useStoreSelector((state) => state.repos);
  // The store holds the roster once it could read it; until then (or if it never could) read it here.
  const loaded = useLoader(followed === null ? () => api.listRoster() : null);
  const roster = followed ?? loaded.data;
  const [editing, setEditing] = useDraft<string | null>(EDITING, null);
  const { reload } = loaded;
  const close = useCallback(
    (id: string) => {
      work.clearDrafts(workerFormKey(id));
      setEditing(null);
    },
    [work, setEditing],
  );

  if (roster === undefined) {
    return (
      <section className="claude-settings" aria-label="Workers">
        <h2>Workers</h2>
        {loaded.error !== null ? (
          <p className="claude-settings__error" role="alert">
            Could not read the workers: <OutsideText as="span" text={loaded.error} />
          </p>
        ) : (
          <Spinner label="Reading the workers" />
        )}
      </section>
    );
  }
  const edited = editing === null || editing === 'new' ? undefined : roster.workers.find((worker) => worker.id === editing);
  const shown = editing === 'new' ? 'new' : (edited?.id ?? null);
  const save = (id: string, request: NamedWorkerRequest, edits: WorkerEdits) =>
    work.run(
      workKey(workerFormKey(id), 'save'),
      async () => {
        if (id === 'new') await api.createNamedWorker(request);
        else {
          const current = roster.workers.find((worker) => worker.id === id);
          if (current === undefined) throw new Error('This worker was removed meanwhile.');
          const update = workerUpdate(workerValues(current), edits, request);
          if (Object.keys(update).length > 0) await api.updateNamedWorker(id, update);
        }
      },
      {
        label: id === 'new' ? 'Add worker' : 'Save worker',
        done: () => {
          close(id);
          if (followed === null) reload();
        },
      },
    );

  return (
    <section className="claude-settings" aria-label="Workers">
      <h2>Workers</h2>
      <p className="muted">
        Named workers take the tasks their type is for (a CI fixer, a reviewer, a docs writer…), each with its own models, projects and
        instructions.
      </p>
      {roster.workers.length > 0 ? (
        <ul className="accounts-list" aria-label="Named workers">
          {roster.workers.map((worker) => (
            <WorkerRow
              key={worker.id}
              api={api}
              worker={worker}
              line={namedWorkerLine(worker, roster)}
              onEdit={() => setEditing(worker.id)}
              onRemoved={() => {
                if (editing === worker.id) close(worker.id);
                if (followed === null) reload();
              }}
            />
          ))}
        </ul>
      ) : null}
      {shown !== null ? (
        <NamedWorkerForm
          key={shown}
          formKey={workerFormKey(shown)}
          title={edited === undefined ? 'New worker' : outsideName(`Edit ${edited.name}`)}
          initial={edited === undefined ? emptyWorkerValues(roster.types[0]?.id ?? '') : workerValues(edited)}
          types={roster.types}
          repos={repos}
          editing={edited !== undefined}
          onSave={(request, edits) => save(shown, request, edits)}
          onCancel={() => close(shown)}
        />
      ) : (
        <Button onClick={() => setEditing('new')}>Add worker</Button>
      )}
      {editing !== null && editing !== 'new' && edited === undefined ? (
        <p className="claude-settings__error" role="alert">
          The worker you were editing was removed.{' '}
          <Button size="sm" onClick={() => close(editing)}>
            Close
          </Button>
        </p>
      ) : null}
    </section>
  );
}

function WorkerRow({ api, worker, line, onEdit, onRemoved }: { api: ApiClient; worker: NamedWorker; line: string; onEdit: () => void; onRemoved: () => void }) {
  // One removal per worker, however fast the clicks and from whichever view.
  const removal = useKeyedAction(workKey('worker', worker.id, 'remove'), `Remove ${worker.name}`);
  return (
    <li className="accounts-list__row" aria-label={outsideName(worker.name)}>
      <WorkerAvatar role={worker.name} glyph={worker.avatar.glyph} tone="neutral" size="sm" />
      <span className="accounts-list__name">
        <SafeName text={worker.name} />
      </span>
      <span className="accounts-list__meta">
        <SafeName text={line} />
      </span>
      {worker.paused ? <Badge>Paused</Badge> : null}
      {worker.problem !== null ? (
        <Badge tone="danger">
          <SafeName text={worker.problem} />
        </Badge>
      ) : null}
      <span className="accounts-list__actions">
        <Button size="sm" disabled={removal.busy} onClick={onEdit}>
          Edit
        </Button>
        <Button size="sm" variant="ghost" disabled={removal.busy} onClick={() => removal.run(() => api.deleteNamedWorker(worker.id), onRemoved)}>
          {removal.busy ? 'Removing…' : 'Remove'}
        </Button>
      </span>
      <ErrorLine className="claude-settings__error" message={removal.error} />
    </li>
  );
}
