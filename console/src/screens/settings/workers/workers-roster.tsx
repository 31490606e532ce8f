// The named-workers panel: the roster's named workers, adding, editing and removing them.
import { useState } from 'react';
import type { ApiClient } from '../../../api';
import { Badge, Button, Spinner } from '../../../look/kit';
import type { NamedWorker, NamedWorkerRequest } from '../../../records';
import { failureText, namedWorkerLine, useLoader, WorkerAvatar } from '../../../shared';
import { NamedWorkerForm } from './named-worker-form';
import { emptyWorkerValues, workerValues } from './worker-model';
import { SafeName, outsideName } from '../../../shared';

export function WorkersRoster({ api }: { api: ApiClient }) {
  const loaded = useLoader(() => Promise.all([api.listRoster(), api.listRepos()]));
  const [editing, setEditing] = useState<NamedWorker | 'new' | null>(null);
  const [error, setError] = useState<string | null>(null);

  if (loaded.data === undefined) {
    return (
      <section className="claude-settings" aria-label="Workers">
        <h2>Workers</h2>
        {loaded.error !== null ? (
          <p className="claude-settings__error" role="alert">
            Could not read the workers: {loaded.error}
          </p>
        ) : (
          <Spinner label="Reading the workers" />
        )}
      </section>
    );
  }
  const [roster, { repos }] = loaded.data;
  const remove = async (worker: NamedWorker) => {
    setError(null);
    try {
      await api.deleteNamedWorker(worker.id);
      loaded.reload();
    } catch (caught) {
      setError(failureText(caught));
    }
  };
  const save = async (request: NamedWorkerRequest): Promise<string | null> => {
    try {
      if (editing === 'new' || editing === null) await api.createNamedWorker(request);
      else await api.updateNamedWorker(editing.id, request);
      setEditing(null);
      loaded.reload();
      return null;
    } catch (caught) {
      return failureText(caught);
    }
  };

  return (
    <section className="claude-settings" aria-label="Workers">
      <h2>Workers</h2>
      <p className="muted">
        Named workers take the tasks their type is for (a CI fixer, a reviewer, a docs writer…), each with its own models, projects and
        instructions.
      </p>
      {error !== null ? (
        <p className="claude-settings__error" role="alert">
          {error}
        </p>
      ) : null}
      {roster.workers.length > 0 ? (
        <ul className="accounts-list" aria-label="Named workers">
          {roster.workers.map((worker) => (
            <li key={worker.id} className="accounts-list__row" aria-label={outsideName(worker.name)}>
              <WorkerAvatar role={worker.name} glyph={worker.avatar.glyph} tone="neutral" size="sm" />
              <span className="accounts-list__name">
                <SafeName text={worker.name} />
              </span>
              <span className="accounts-list__meta">
                <SafeName text={namedWorkerLine(worker, roster)} />
              </span>
              {worker.paused ? <Badge>Paused</Badge> : null}
              {worker.problem !== null ? (
                <Badge tone="danger">
                  <SafeName text={worker.problem} />
                </Badge>
              ) : null}
              <span className="accounts-list__actions">
                <Button size="sm" onClick={() => setEditing(worker)}>
                  Edit
                </Button>
                <Button size="sm" variant="ghost" onClick={() => void remove(worker)}>
                  Remove
                </Button>
              </span>
            </li>
          ))}
        </ul>
      ) : null}
      {editing !== null ? (
        <NamedWorkerForm
          key={editing === 'new' ? 'new' : editing.id}
          title={editing === 'new' ? 'New worker' : outsideName(`Edit ${editing.name}`)}
          initial={editing === 'new' ? emptyWorkerValues(roster.types[0]?.id ?? '') : workerValues(editing)}
          types={roster.types}
          repos={repos.map((repo) => repo.name)}
          editing={editing !== 'new'}
          onSave={save}
          onCancel={() => setEditing(null)}
        />
      ) : (
        <Button onClick={() => setEditing('new')}>Add worker</Button>
      )}
    </section>
  );
}
