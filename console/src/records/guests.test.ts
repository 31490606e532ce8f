import { describe, expect, it } from 'vitest';
import {
  ApproverScope,
  GUEST_JOIN_TEXT,
  GuestId,
  GuestQuotas,
  GuestQuotasUpdate,
  GuestRepoName,
  GuestRepoRequest,
  GuestRequest,
} from './guests';

type Parsed = { success: boolean; error?: { issues: { path: PropertyKey[]; message: string }[] } };
const issues = (r: Parsed) => (r.error?.issues ?? []).map((i) => `${i.path.join('.')}: ${i.message}`);

const scope = { repos: ['shell'], actions: ['merge_pr'] };

describe('GuestRequest', () => {
  it('defaults the role to guest and trims the name', () => {
    expect(GuestRequest.parse({ name: '  Ada  ' })).toEqual({ name: 'Ada', role: 'guest' });
  });

  it.each([
    [{ name: 'Ada', role: 'approver', approverScope: scope }, []],
    [{ name: 'Ada', role: 'approver' }, ['approverScope: an approver needs approverScope (repos and actions)']],
    // The defaulted role counts: a guest may not carry a scope.
    [{ name: 'Ada', approverScope: scope }, ['approverScope: approverScope is for approvers only']],
    [{ name: '   ' }, ['name: Too small: expected string to have >=1 characters']],
    [{ name: 'x'.repeat(65) }, ['name: Too big: expected string to have <=64 characters']],
  ])('%j', (body, expected) => {
    expect(issues(GuestRequest.safeParse(body))).toEqual(expected);
  });

  it('takes partial quotas without filling the others', () => {
    expect(GuestRequest.parse({ name: 'Ada', quotas: { tasksPerDay: 3 } }).quotas).toEqual({ tasksPerDay: 3 });
    expect(GuestQuotasUpdate.parse({ quotas: {} })).toEqual({ quotas: {} });
    expect(GuestQuotasUpdate.safeParse({ quotas: { concurrentTasks: 33 } }).success).toBe(false);
  });
});

describe('ApproverScope', () => {
  it.each([
    [scope, true],
    [{ ...scope, desks: [' support '] }, true],
    [{ ...scope, repos: [] }, false],
    [{ ...scope, repos: ['  '] }, false],
    [{ ...scope, repos: Array.from({ length: 101 }, (_, i) => `r${i}`) }, false],
    [{ ...scope, actions: [] }, false],
    [{ ...scope, actions: Array(10).fill('deploy') }, true],
    [{ ...scope, actions: Array(11).fill('deploy') }, false],
    [{ ...scope, actions: ['launch'] }, false],
    [{ ...scope, desks: Array(51).fill('d') }, false],
  ])('%#', (value, ok) => {
    expect(ApproverScope.safeParse(value).success).toBe(ok);
  });
});

const quotas = {
  gpuHoursPerDay: 2,
  tasksPerDay: 10,
  concurrentTasks: 1,
  maxTaskMinutes: 60,
  usdPerDay: 5,
  repoMaxMb: null,
  diskMaxMb: 1000,
};

describe('GuestQuotas', () => {
  it.each([
    [{}, true],
    [{ gpuHoursPerDay: 24 }, true],
    [{ gpuHoursPerDay: 24.5 }, false],
    [{ concurrentTasks: 0 }, false],
    [{ concurrentTasks: 32 }, true],
    [{ tasksPerDay: 1001 }, false],
    [{ maxTaskMinutes: 1441 }, false],
    [{ usdPerDay: 10000.01 }, false],
    [{ repoMaxMb: 0 }, false],
    [{ diskMaxMb: 10_000_001 }, false],
    [{ tasksPerDay: 1.5 }, false],
  ])('%j -> %s', (change, ok) => {
    expect(GuestQuotas.safeParse({ ...quotas, ...change }).success).toBe(ok);
  });

  it('needs every field in an answer, null where allowed', () => {
    const { repoMaxMb: _, ...withoutRepoMax } = quotas;
    expect(GuestQuotas.safeParse(withoutRepoMax).success).toBe(false);
  });
});

describe('names and ids', () => {
  it.each([
    [GuestId, 'g_0123456789', null],
    [GuestId, 'g_abcdef0123', null],
    [GuestId, 'g_012345678', 'a guest id'],
    [GuestId, 'G_0123456789', 'a guest id'],
    [GuestId, 'g_ABCDEF0123', 'a guest id'],
    [GuestRepoName, 'my-app_2', null],
    [GuestRepoName, 'a'.repeat(41), 'lowercase letters, digits, "_" and "-" (40 at most)'],
    [GuestRepoName, 'My-app', 'lowercase letters, digits, "_" and "-" (40 at most)'],
  ] as const)('%#: %s', (schema, value, message) => {
    expect(issues(schema.safeParse(value))).toEqual(message === null ? [] : [`: ${message}`]);
  });
});

describe('GuestRepoRequest', () => {
  it.each([
    [{ name: 'app', url: 'https://git.example.com/a.git' }, true],
    [{ name: 'app', url: `https://x.example/${'a'.repeat(480)}` }, true],
    [{ name: 'app', url: `https://x.example/${'a'.repeat(490)}` }, false],
    [{ name: 'app', url: 'not a url' }, false],
    [{ name: 'app', url: 'https://x.example', token: '' }, false],
  ])('%#', (body, ok) => {
    expect(GuestRepoRequest.safeParse(body).success).toBe(ok);
  });
});

describe('GUEST_JOIN_TEXT', () => {
  it('is five paragraphs joined by an empty line', () => {
    const paragraphs = GUEST_JOIN_TEXT.split('\n\n');
    expect(paragraphs).toHaveLength(5);
    expect(paragraphs[0]).toBe("You are joining someone else's Pelkrow as a guest.");
  });
});
