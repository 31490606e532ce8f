import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { ApiError } from '../../api';
import { buildRoute, makeRoute } from '../../frame/route';
import { formatBytes } from '../../frame/format';
import { Badge, Button, Spinner } from '../../look/kit';
import { useStoreData } from '../../store';
import { markBidiControlsHtml, showBidiControls } from '../../shared/bidi';
import { SafeName } from '../../shared/safe-name';
import { highlightLines, languageForPath } from '../review/diff';
import { fileLines, fileMeta, goToLine, lineAnchor, linesHtml, utf8Length } from './code-model';
import { OutsideText } from '../../shared/outside-text';

export interface CodeViewerProps {
  repo: string;
  path: string;
  line: number | null;
  taskId: string | null;
  onSelectLine: (line: number) => void;
}

function GoToLine({ count, onSelect }: { count: number; onSelect: (line: number) => void }) {
  const [typed, setTyped] = useState('');
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const line = goToLine(typed, count);
    if (line !== null) onSelect(line);
  };
  return (
    <form className="codeview__goto" aria-label="Go to line" noValidate onSubmit={submit}>
      <input
        type="number"
        min={1}
        max={count}
        aria-label="Line number"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
      />
      <Button size="sm" type="submit">
        Go
      </Button>
    </form>
  );
}

export function CodeViewer({ repo, path, line, taskId, onSelectLine }: CodeViewerProps) {
  const loaded = useStoreData(`file\n${repo}\n${path}`, (store) =>
    store.repoFile(repo, path).catch((error: unknown) => {
      if (error instanceof ApiError && error.status === 404) throw new Error(`There is no file ${path} in ${repo}.`);
      throw error;
    }),
  );
  // An answer for an earlier path is not shown.
  const file = loaded.data !== undefined && loaded.data.path === path ? loaded.data : undefined;
  const lines = useMemo(() => (file === undefined ? [] : fileLines(file)), [file]);
  const language = languageForPath(path);
  // Past the highlighting limit the lines come back escaped only.
  const html = useMemo(() => highlightLines(lines, language).map(markBidiControlsHtml), [lines, language]);
  const rows = useMemo(() => {
    const prefix = buildRoute(makeRoute({ view: 'code', taskId, code: { repo, path } }));
    return linesHtml(html, (n) => `${prefix}#L${n}`);
  }, [html, repo, path, taskId]);
  const bodyRef = useRef<HTMLDivElement>(null);
  // A line past the end (an old link, a shorter file) selects nothing.
  const selected = file !== undefined && !file.binary && line !== null && line >= 1 && line <= lines.length ? line : null;

  // The selected row is marked on the parsed rows and scrolled to the middle of the view.
  useEffect(() => {
    const row = selected === null ? null : (bodyRef.current?.querySelector<HTMLElement>(`#${lineAnchor(selected)}`) ?? null);
    if (row === null) return;
    row.classList.add('codeview__line--selected');
    row.setAttribute('aria-current', 'location');
    row.scrollIntoView({ block: 'center' });
    return () => {
      row.classList.remove('codeview__line--selected');
      row.removeAttribute('aria-current');
    };
  }, [selected, rows]);

  let body;
  if (file === undefined) {
    body =
      loaded.error !== null ? (
        <p className="code-screen__note" role="alert">
          Could not open <SafeName text={path} />: <OutsideText as="span" text={loaded.error} />
        </p>
      ) : (
        <Spinner label="Loading file" />
      );
  } else if (file.binary) {
    body = (
      <p className="code-screen__note">
        <Badge>binary</Badge> This is a binary file ({formatBytes(file.size)}); it is not shown.
      </p>
    );
  } else if (lines.length === 1 && lines[0] === '') {
    body = <p className="code-screen__note muted">Empty file.</p>;
  } else {
    body = (
      <>
        {file.truncated ? (
          <p className="code-screen__note">
            <Badge tone="warning">truncated</Badge> This file is {formatBytes(file.size)}; only the first{' '}
            {formatBytes(utf8Length(file.content))} are shown.
          </p>
        ) : null}
        <div
          ref={bodyRef}
          className="codeview"
          role="region"
          tabIndex={0}
          aria-label={`Contents of ${showBidiControls(path)}`}
          dangerouslySetInnerHTML={{ __html: rows }}
        />
      </>
    );
  }

  return (
    <div className="code-screen__viewer">
      <header className="codeview__header">
        <div className="code-screen__path">
          <SafeName text={repo} /> <span className="muted">/</span> <SafeName text={path} />
        </div>
        {file !== undefined ? (
          <div className="codeview__meta muted">
            {fileMeta(file, lines.length, language)}
            {selected !== null ? (
              <span aria-live="polite"> · Line {selected} selected</span>
            ) : null}
          </div>
        ) : null}
        {file !== undefined && !file.binary && lines.length > 0 ? (
          <GoToLine count={lines.length} onSelect={onSelectLine} />
        ) : null}
        {file !== undefined && loaded.loading ? <Spinner label="Loading file" /> : null}
      </header>
      {body}
    </div>
  );
}
