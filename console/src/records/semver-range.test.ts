import { describe, expect, it } from 'vitest';
import { isSemverRange, parseSemverRange, type SemverComparator } from './semver-range';

function show(c: SemverComparator): string {
  const { major, minor, patch, prerelease } = c.version;
  const pre = prerelease.length > 0 ? `-${prerelease.join('.')}` : '';
  return `${c.operator}${major}.${minor}.${patch}${pre}`;
}

/** The range as comparator sets, sets joined by " || ". */
function expansion(range: string): string | null {
  const sets = parseSemverRange(range);
  return sets === null ? null : sets.map((set) => set.map(show).join(' ')).join(' || ');
}

describe('isSemverRange', () => {
  it.each(['', '*', '1.x', '^1.2.3', '~0.4', '>=1.0.0 <2.0.0', '1.2.3 - 2.3.4', '^1 || ^2', '1.x ||', 'v1.2.3', '>= 1.2', '1.2.3-beta.1+build'])(
    'accepts %j',
    (range) => {
      expect(isSemverRange(range)).toBe(true);
    },
  );

  it.each(['~>1.2', '1.2.3 -', '>=a', '1.2.3.4', 'x.1.y', '01.2.3 ||| 1', '1.2 - 3 - 4'])('refuses %j', (range) => {
    expect(isSemverRange(range)).toBe(false);
  });
});

describe('parseSemverRange', () => {
  it.each([
    ['^0.2.3', '>=0.2.3 <0.3.0-0'],
    ['^0.0.3', '>=0.0.3 <0.0.4-0'],
    ['^0.0', '>=0.0.0 <0.1.0-0'],
    ['^0', '>=0.0.0 <1.0.0-0'],
    ['^1.2.3-beta.2', '>=1.2.3-beta.2 <2.0.0-0'],
    ['~1.2', '>=1.2.0 <1.3.0-0'],
    ['~1.2.3', '>=1.2.3 <1.3.0-0'],
    ['~1', '>=1.0.0 <2.0.0-0'],
    ['>1.2', '>=1.3.0-0'],
    ['>1.2.3', '>1.2.3'],
    ['<=1.2', '<1.3.0-0'],
    ['<=1.2.3', '<=1.2.3'],
    ['<1', '<1.0.0-0'],
    ['<1.2', '<1.2.0-0'],
    ['1.2', '>=1.2.0 <1.3.0-0'],
    ['=1.2.3', '=1.2.3'],
    ['1.x.3', '>=1.0.0 <2.0.0-0'],
    ['>*', '<0.0.0'],
    ['<x', '<0.0.0'],
    ['>=*', '>=0.0.0'],
    ['^', '>=0.0.0'],
    ['', '>=0.0.0'],
    ['1.2.x-beta', '>=1.2.0 <1.3.0-0'],
    ['1.2 - 2.3.4', '>=1.2.0 <=2.3.4'],
    ['1.2.3 - 2', '>=1.2.3 <3.0.0-0'],
    ['>= 1.0.0   < 2', '>=1.0.0 <2.0.0-0'],
    ['^1 || 1.x ||', '>=1.0.0 <2.0.0-0 || >=1.0.0 <2.0.0-0 || >=0.0.0'],
  ])('%j expands to %s', (range, expected) => {
    expect(expansion(range)).toBe(expected);
  });

  it('keeps digit-only pre-release identifiers as numbers', () => {
    expect(parseSemverRange('=1.0.0-rc.10')?.[0]?.[0]?.version.prerelease).toEqual(['rc', 10]);
  });
});
