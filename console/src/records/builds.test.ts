import { describe, expect, it } from 'vitest';
import { BuildRequest, BuildTargetName, GitRef } from './builds';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

describe('GitRef', () => {
  it('trims before checking', () => {
    expect(GitRef.parse('  release/1.2  ')).toBe('release/1.2');
  });

  it.each([
    ['main', null],
    ['v1.2.3', null],
    ['HEAD~2', null],
    ['@{upstream}', 'a branch, tag or commit'],
    ['feature/a^', null],
    ['-rm', 'a branch, tag or commit'],
    ['a b', 'a branch, tag or commit'],
    ['x'.repeat(200), null],
    ['x'.repeat(201), 'Too big: expected string to have <=200 characters'],
  ])('%s', (ref, message) => {
    expect(issues(GitRef.safeParse(ref))).toEqual(message === null ? [] : [`: ${message}`]);
  });
});

describe('BuildRequest', () => {
  it.each([
    [{ repo: 'shell' }, []],
    [{ repo: 'shell', ref: 'main', targets: ['linux-x64'] }, []],
    [{ repo: 'shell', task: 't1' }, []],
    [{ repo: 'shell', ref: 'main', task: 't1' }, [': give a ref or a task, not both']],
    [{ repo: 'shell', branch: 'main' }, [': Unrecognized key: "branch"']],
    [{ repo: '  ' }, ['repo: Too small: expected string to have >=1 characters']],
    [{ repo: 'shell', targets: ['.hidden'] }, ['targets.0: letters, digits, ".", "_" and "-"']],
  ])('%j', (body, expected) => {
    expect(issues(BuildRequest.safeParse(body))).toEqual(expected);
  });

  it('bounds the targets at 20 and their names at 64 characters', () => {
    const targets = (n: number) => Array.from({ length: n }, (_, i) => `t${i}`);
    expect(BuildRequest.safeParse({ repo: 's', targets: targets(20) }).success).toBe(true);
    expect(BuildRequest.safeParse({ repo: 's', targets: targets(21) }).success).toBe(false);
    expect(BuildTargetName.safeParse('a'.repeat(64)).success).toBe(true);
    expect(BuildTargetName.safeParse('a'.repeat(65)).success).toBe(false);
  });
});
