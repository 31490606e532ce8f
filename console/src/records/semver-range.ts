// Version ranges as extension manifests write them ("^1.2", "1.x || >=2 <3",
// "1.2.3 - 2.0"), turned into comparator sets. A range matches a version when
// any one of its sets matches it.

export type SemverOperator = '>=' | '>' | '<' | '<=' | '=';
/** Pre-release identifiers; those made only of digits are numbers. */
export type PrereleaseId = string | number;

export interface SemverParts {
  major: number;
  minor: number;
  patch: number;
  prerelease: PrereleaseId[];
}

export interface SemverComparator {
  operator: SemverOperator;
  version: SemverParts;
}

export type ComparatorSet = SemverComparator[];

/** A version with some parts left open; `null` marks a wild part. */
interface PartialVersion {
  major: number | null;
  minor: number | null;
  patch: number | null;
  prerelease: PrereleaseId[];
}

type RangeOperator = '^' | '~' | SemverOperator | '';

// Tried in this order, so ">=" wins over ">".
const OPERATORS: readonly RangeOperator[] = ['^', '~', '>=', '<=', '>', '<', '='];

const PARTIAL_VERSION =
  /^v?(\d+|[xX*])(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:-([0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?(?:\+[0-9A-Za-z.-]+)?$/;
const HYPHEN_RANGE = /^(\S+)\s+-\s+(\S+)$/;
const SPACE_AFTER_OPERATOR = /(\^|~|>=|<=|>|<|=)\s+/g;

const ALL_WILD: PartialVersion = { major: null, minor: null, patch: null, prerelease: [] };

function version(major: number, minor: number, patch: number, prerelease: PrereleaseId[] = []): SemverParts {
  return { major, minor, patch, prerelease };
}

function comparator(operator: SemverOperator, v: SemverParts): SemverComparator {
  return { operator, version: v };
}

function numberOrWild(part: string | undefined): number | null {
  return part === undefined || /^[xX*]$/.test(part) ? null : Number(part);
}

function parsePartialVersion(text: string): PartialVersion | null {
  if (text === '' || text === '*' || text === 'x' || text === 'X') return ALL_WILD;
  const match = PARTIAL_VERSION.exec(text);
  if (match === null) return null;
  // Every part after a wild one is wild as well.
  const major = numberOrWild(match[1]);
  const minor = major === null ? null : numberOrWild(match[2]);
  const patch = minor === null ? null : numberOrWild(match[3]);
  const prerelease =
    patch !== null && match[4] !== undefined
      ? match[4].split('.').map((id) => (/^\d+$/.test(id) ? Number(id) : id))
      : [];
  return { major, minor, patch, prerelease };
}

/** `-0` marks the lowest version of a number, below all of its pre-releases. */
function lowest(major: number, minor: number, patch: number): SemverParts {
  return version(major, minor, patch, [0]);
}

function expand(operator: RangeOperator, p: PartialVersion): ComparatorSet {
  if (p.major === null) {
    return operator === '<' || operator === '>'
      ? [comparator('<', version(0, 0, 0))]
      : [comparator('>=', version(0, 0, 0))];
  }
  const { major, minor, patch } = p;
  const base = version(major, minor ?? 0, patch ?? 0, p.prerelease);
  const next = minor === null ? lowest(major + 1, 0, 0) : lowest(major, minor + 1, 0);
  switch (operator) {
    case '^': {
      let upper: SemverParts;
      if (major > 0 || minor === null) upper = lowest(major + 1, 0, 0);
      else if (minor > 0 || patch === null) upper = lowest(0, minor + 1, 0);
      else upper = lowest(0, 0, patch + 1);
      return [comparator('>=', base), comparator('<', upper)];
    }
    case '~':
      return [comparator('>=', base), comparator('<', next)];
    case '>':
      return patch === null ? [comparator('>=', next)] : [comparator('>', base)];
    case '>=':
      return [comparator('>=', base)];
    case '<':
      return patch === null ? [comparator('<', lowest(major, minor ?? 0, 0))] : [comparator('<', base)];
    case '<=':
      return patch === null ? [comparator('<', next)] : [comparator('<=', base)];
    default:
      return patch === null ? [comparator('>=', base), comparator('<', next)] : [comparator('=', base)];
  }
}

function parsePiece(piece: string): ComparatorSet | null {
  const operator = OPERATORS.find((op) => piece.startsWith(op)) ?? '';
  const partial = parsePartialVersion(piece.slice(operator.length));
  return partial === null ? null : expand(operator, partial);
}

function parseComparatorSet(text: string): ComparatorSet | null {
  const set = text.trim();
  const hyphen = HYPHEN_RANGE.exec(set);
  if (hyphen !== null) {
    const from = parsePartialVersion(hyphen[1]!);
    const to = parsePartialVersion(hyphen[2]!);
    if (from === null || to === null) return null;
    return [...expand('>=', from), ...expand('<=', to)];
  }
  const pieces = set
    .replace(SPACE_AFTER_OPERATOR, '$1')
    .split(/\s+/)
    .filter((piece) => piece !== '');
  if (pieces.length === 0) return [comparator('>=', version(0, 0, 0))];
  const comparators: ComparatorSet = [];
  for (const piece of pieces) {
    const expanded = parsePiece(piece);
    if (expanded === null) return null;
    comparators.push(...expanded);
  }
  return comparators;
}

/** The comparator sets of a range, or null when the text is not a valid range. */
export function parseSemverRange(text: string): ComparatorSet[] | null {
  const sets: ComparatorSet[] = [];
  for (const alternative of text.split('||')) {
    const set = parseComparatorSet(alternative);
    if (set === null) return null;
    sets.push(set);
  }
  return sets;
}

export function isSemverRange(text: string): boolean {
  return parseSemverRange(text) !== null;
}
