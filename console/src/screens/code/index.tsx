import { useCallback } from 'react';
import type { RouteScreenProps } from '../../frame/screen-props';
import { makeRoute, type Route } from '../../frame/route';
import { EmptyState, Spinner } from '../../look/kit';
import { useStoreData, useStoreSelector } from '../../store';
import { SafeName } from '../../shared/safe-name';
import { refusedPath } from './code-model';
import { CodeViewer } from './code-viewer';
import { FileTree } from './file-tree';
import { outsideName } from '../../shared';
import { OutsideText } from '../../shared/outside-text';

/** The repo a code route shows: its own, else its task's when known, else the first. */
export function screenRepo(route: Route, repos: readonly string[], taskRepo: string | null): string | null {
  if (route.code.repo !== null) return route.code.repo;
  if (taskRepo !== null && repos.includes(taskRepo)) return taskRepo;
  return repos[0] ?? null;
}

function RepoFiles({ repo, route, navigate }: { repo: string; route: Route; navigate: (route: Route) => void }) {
  const list = useStoreData(`files\n${repo}`, (store) => store.repoFiles(repo));
  const path = route.code.path;
  const refused = path === null ? null : refusedPath(path);
  const open = useCallback(
    (file: string) => navigate(makeRoute({ view: 'code', taskId: route.taskId, code: { repo, path: file } })),
    [navigate, repo, route.taskId],
  );
  const selectLine = useCallback(
    (line: number) => navigate(makeRoute({ view: 'code', taskId: route.taskId, code: { repo, path, line } })),
    [navigate, repo, path, route.taskId],
  );

  let tree;
  if (list.data === undefined) {
    tree =
      list.error !== null ? (
        <p className="code-screen__note" role="alert">
          Could not list files: <OutsideText as="span" text={list.error} />
        </p>
      ) : (
        <Spinner label="Loading files" />
      );
  } else {
    tree = (
      <>
        {list.loading ? <Spinner label="Updating files" /> : null}
        {list.data.files.length === 0 ? <p className="code-screen__note muted">This repo has no files yet.</p> : null}
        <FileTree key={repo} repo={repo} files={list.data.files} selected={refused === null ? path : null} onOpen={open} />
        {list.data.truncated ? (
          <p className="code-screen__note muted">Showing the first {list.data.files.length.toLocaleString()} files.</p>
        ) : null}
      </>
    );
  }

  let viewer;
  if (path === null) {
    viewer = (
      <EmptyState title="Pick a file">
        Choose a file in the tree, or type part of its path in the filter and press Enter.
      </EmptyState>
    );
  } else if (refused !== null) {
    viewer = (
      <p className="code-screen__note" role="alert">
        Could not open <SafeName text={path} />: {refused}
      </p>
    );
  } else {
    viewer = <CodeViewer repo={repo} path={path} line={route.code.line} taskId={route.taskId} onSelectLine={selectLine} />;
  }

  return (
    <div className="code-screen__body">
      <div className="code-screen__tree">{tree}</div>
      {viewer}
    </div>
  );
}

export default function CodeScreen({ route, navigate }: RouteScreenProps) {
  const repos = useStoreSelector((state) => state.repos);
  const taskRepo = useStoreSelector((state) =>
    route.taskId === null ? null : (state.tasks.find((task) => task.id === route.taskId)?.repo ?? null),
  );
  const repo = screenRepo(route, repos, taskRepo);
  const choices = repo !== null && !repos.includes(repo) ? [...repos, repo] : repos;

  return (
    <section className="page code-screen" aria-label="Code">
      <header className="view-header">
        <h1>Code</h1>
        <span className="view-header__spacer" />
        <select
          className="code-screen__repo"
          aria-label="Repository"
          value={repo ?? ''}
          disabled={choices.length === 0}
          onChange={(event) => navigate(makeRoute({ view: 'code', taskId: route.taskId, code: { repo: event.target.value } }))}
        >
          {choices.map((name) => (
            <option key={name} value={name}>
              {outsideName(name)}
            </option>
          ))}
        </select>
      </header>
      {repo === null ? (
        <EmptyState title="No repos yet">
          Add a repo to config.toml and restart the Supervisor to browse its files here.
        </EmptyState>
      ) : (
        <RepoFiles key={repo} repo={repo} route={route} navigate={navigate} />
      )}
    </section>
  );
}
