// The file filter's fuzzy matcher: the query's characters in order, preferring runs,
// word starts and the file name, so "ab" finds src/a_b.ts by its name.

export interface PathMatch {
  path: string;
  score: number;
  /** Positions in the path of the matched characters, one per query character. */
  indices: number[];
}

export const maxTreeMatches = 300;

const BOUNDARY_BEFORE = new Set(['/', '_', '-', '.', ' ']);

function isBoundary(path: string, position: number): boolean {
  return position === 0 || BOUNDARY_BEFORE.has(path[position - 1]!);
}

function isSubsequence(query: string, text: string, from: number, qFrom: number): boolean {
  let q = qFrom;
  for (let i = from; i < text.length && q < query.length; i++) if (text[i] === query[q]) q++;
  return q === query.length;
}

function matchFrom(query: string, path: string, lower: string, start: number): number[] | null {
  if (!isSubsequence(query, lower, start, 0)) return null;
  const indices: number[] = [];
  let from = start;
  for (let q = 0; q < query.length; q++) {
    const ch = query[q]!;
    let found = -1;
    if (q > 0 && lower[from] === ch) {
      found = from;
    } else {
      for (let i = from; i < lower.length; i++) {
        if (lower[i] === ch && isBoundary(path, i) && isSubsequence(query, lower, i + 1, q + 1)) {
          found = i;
          break;
        }
      }
      if (found < 0) found = lower.indexOf(ch, from);
    }
    if (found < 0) return null;
    indices.push(found);
    from = found + 1;
  }
  return indices;
}

export function matchPath(query: string, path: string): PathMatch | null {
  const wanted = query.toLowerCase().replace(/\s+/g, '');
  if (wanted === '') return { path, score: 0, indices: [] };
  const lower = path.toLowerCase();
  const nameStart = path.lastIndexOf('/') + 1;
  const indices = matchFrom(wanted, path, lower, nameStart) ?? matchFrom(wanted, path, lower, 0);
  if (indices === null) return null;
  let score = 0;
  indices.forEach((p, i) => {
    score += 1;
    if (i > 0 && indices[i - 1] === p - 1) score += 5;
    if (isBoundary(path, p)) score += 3;
    if (p >= nameStart) score += 2;
  });
  return { path, score: score - path.length / 1000, indices };
}

export function matchPaths(paths: readonly string[], query: string, max = 500): PathMatch[] {
  const matches: PathMatch[] = [];
  for (const path of paths) {
    const match = matchPath(query, path);
    if (match !== null) matches.push(match);
  }
  matches.sort((a, b) => b.score - a.score || a.path.localeCompare(b.path));
  return matches.slice(0, max);
}

/** The filter's status line. */
export function matchStatus(count: number, max = maxTreeMatches): string {
  if (count === 0) return 'No files match';
  const n = `${count}${count >= max ? '+' : ''}`;
  return count === 1 ? `${n} file matches` : `${n} files match`;
}

/** Runs of consecutive matched positions inside [from, to), as [start, end) pairs relative to from. */
export function markedRuns(indices: readonly number[], from: number, to: number): [number, number][] {
  const runs: [number, number][] = [];
  for (const p of indices) {
    if (p < from || p >= to) continue;
    const last = runs[runs.length - 1];
    if (last !== undefined && last[1] === p - from) last[1] += 1;
    else runs.push([p - from, p - from + 1]);
  }
  return runs;
}
