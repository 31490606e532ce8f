import { useDeferredValue, useEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { showBidiControls } from '../../shared/bidi';
import { BidiText, SafeName } from '../../shared/safe-name';
import { ancestorDirs, buildFileTree, visibleRows, type TreeRow } from './file-tree-model';
import { markedRuns, matchPaths, matchStatus, maxTreeMatches, type PathMatch } from './path-match';

export interface FileTreeProps {
  repo: string;
  files: readonly string[];
  selected: string | null;
  onOpen: (path: string) => void;
}

function withAncestors(set: ReadonlySet<string>, path: string | null): ReadonlySet<string> {
  if (path === null) return set;
  const missing = ancestorDirs(path).filter((dir) => !set.has(dir));
  return missing.length === 0 ? set : new Set([...set, ...missing]);
}

function RowName({ row, match }: { row: TreeRow; match: PathMatch | undefined }) {
  const { name, path, kind } = row.node;
  const suffix = kind === 'dir' ? '/' : '';
  if (match === undefined || match.indices.length === 0) return <SafeName text={name + suffix} />;
  const from = path.length - name.length;
  const parts: ReactNode[] = [];
  let at = 0;
  for (const [start, end] of markedRuns(match.indices, from, path.length)) {
    if (start > at) parts.push(<BidiText key={`t${at}`} text={name.slice(at, start)} />);
    parts.push(
      <mark key={start}>
        <BidiText text={name.slice(start, end)} />
      </mark>,
    );
    at = end;
  }
  parts.push(<BidiText key="end" text={name.slice(at) + suffix} />);
  return <bdi className="safe-name">{parts}</bdi>;
}

export function FileTree({ repo, files, selected, onOpen }: FileTreeProps) {
  const [filter, setFilter] = useState('');
  const query = useDeferredValue(filter.trim());
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => withAncestors(new Set(), selected));
  const [focused, setFocused] = useState<string | null>(selected);
  const treeRef = useRef<HTMLUListElement>(null);
  const moved = useRef(false);
  // Counts keyboard moves: a move onto the row that is already focused still has to run the
  // effect, or the pending flag would outlive it and pull the focus out of the filter later.
  const [moves, setMoves] = useState(0);

  useEffect(() => {
    setExpanded((set) => withAncestors(set, selected));
    if (selected !== null) setFocused(selected);
  }, [selected]);

  const matches = useMemo(() => (query === '' ? null : matchPaths(files, query, maxTreeMatches)), [files, query]);
  const byPath = useMemo(() => new Map((matches ?? []).map((match) => [match.path, match])), [matches]);
  const tree = useMemo(() => buildFileTree(matches === null ? files : matches.map((match) => match.path)), [files, matches]);
  const filtering = matches !== null;
  const rows = useMemo(
    () => visibleRows(tree, filtering ? () => true : (path) => expanded.has(path)),
    [tree, filtering, expanded],
  );
  const focusIndex = Math.max(
    0,
    rows.findIndex((row) => row.node.path === focused),
  );

  // A keyboard move focuses the new row; the selected file is kept in view.
  useEffect(() => {
    const list = treeRef.current;
    if (list === null) return;
    if (moved.current) {
      moved.current = false;
      const row = list.querySelector<HTMLElement>('[tabindex="0"]');
      row?.focus();
      row?.scrollIntoView({ block: 'nearest' });
      return;
    }
    list.querySelector<HTMLElement>('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest' });
  }, [rows, focused, selected, moves]);

  const moveTo = (index: number) => {
    const row = rows[Math.min(rows.length - 1, Math.max(0, index))];
    if (row === undefined) return;
    moved.current = true;
    setFocused(row.node.path);
    setMoves((count) => count + 1);
  };

  const toggle = (path: string, open: boolean) =>
    setExpanded((set) => {
      const next = new Set(set);
      if (open) next.add(path);
      else next.delete(path);
      return next;
    });

  const activate = (row: TreeRow) => {
    if (row.node.kind === 'file') onOpen(row.node.path);
    else if (!filtering) toggle(row.node.path, !row.expanded);
  };

  const onTreeKey = (event: KeyboardEvent<HTMLUListElement>) => {
    const row = rows[focusIndex];
    if (row === undefined) return;
    switch (event.key) {
      case 'ArrowDown':
        moveTo(focusIndex + 1);
        break;
      case 'ArrowUp':
        moveTo(focusIndex - 1);
        break;
      case 'Home':
        moveTo(0);
        break;
      case 'End':
        moveTo(rows.length - 1);
        break;
      case 'ArrowRight':
        if (row.node.kind === 'dir') {
          if (row.expanded) moveTo(focusIndex + 1);
          else toggle(row.node.path, true);
        }
        break;
      case 'ArrowLeft':
        if (row.node.kind === 'dir' && row.expanded && !filtering) toggle(row.node.path, false);
        else if (row.parent !== null) moveTo(rows.findIndex((entry) => entry.node.kind === 'dir' && entry.node.path === row.parent));
        break;
      case 'Enter':
      case ' ':
        activate(row);
        break;
      default:
        return;
    }
    event.preventDefault();
    event.stopPropagation();
  };

  const onFilterKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      moveTo(0);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const best = matches?.[0];
      if (best !== undefined) onOpen(best.path);
    } else if (event.key === 'Escape' && filter !== '') {
      event.preventDefault();
      event.stopPropagation();
      setFilter('');
    }
  };

  return (
    <>
      <input
        type="search"
        className="code-screen__filter"
        placeholder="Filter files"
        aria-label="Filter files"
        autoComplete="off"
        spellCheck={false}
        value={filter}
        onChange={(event) => setFilter(event.target.value)}
        onKeyDown={onFilterKey}
      />
      {matches !== null ? (
        <p className="code-screen__status muted" role="status">
          {matchStatus(matches.length, maxTreeMatches)}
        </p>
      ) : null}
      <ul ref={treeRef} className="filetree" role="tree" aria-label={`Files of ${repo}`} onKeyDown={onTreeKey}>
        {rows.map((row, i) => {
          const { node } = row;
          const isFile = node.kind === 'file';
          return (
            <li
              key={row.key}
              role="treeitem"
              className="filetree__row"
              aria-level={row.level}
              aria-posinset={row.index}
              aria-setsize={row.siblings}
              aria-expanded={isFile ? undefined : row.expanded}
              aria-selected={isFile ? node.path === selected : undefined}
              tabIndex={i === focusIndex ? 0 : -1}
              title={showBidiControls(node.path)}
              style={{ paddingLeft: `calc(${(row.level - 1) * 14}px + var(--pk-space-2))` }}
              onClick={() => {
                setFocused(node.path);
                activate(row);
              }}
            >
              <span className="filetree__glyph" aria-hidden="true">
                {isFile ? '·' : row.expanded ? '▾' : '▸'}
              </span>
              <span className="filetree__name">
                <RowName row={row} match={isFile ? byPath.get(node.path) : undefined} />
              </span>
            </li>
          );
        })}
      </ul>
    </>
  );
}
