import { describe, expect, it } from 'vitest';
import { AUDIT_CHAIN_START, AuditEntry, AuditQuery } from './audit';

describe('AuditEntry', () => {
  const entry = { seq: 1, at: 'yesterday', type: 'task.created', data: { id: 't1' }, prevHash: AUDIT_CHAIN_START, hash: 'f'.repeat(64) };

  it.each([
    [{}, true],
    [{ at: '' }, true],
    [{ data: null }, true],
    [{ hash: 'F'.repeat(64) }, false],
    [{ hash: 'f'.repeat(63) }, false],
    [{ prevHash: 'f'.repeat(65) }, false],
    [{ seq: 0 }, false],
  ])('%j -> %s', (change, ok) => {
    expect(AuditEntry.safeParse({ ...entry, ...change }).success).toBe(ok);
  });

  it('starts the chain at 64 zeros', () => {
    expect(AUDIT_CHAIN_START).toMatch(/^0{64}$/);
  });

  it('reads the query with defaults and bounds', () => {
    expect(AuditQuery.parse({})).toEqual({ since: 0, limit: 1000 });
    expect(AuditQuery.parse({ since: '12', limit: '5000' })).toEqual({ since: 12, limit: 5000 });
    expect(AuditQuery.safeParse({ limit: '5001' }).success).toBe(false);
    expect(AuditQuery.safeParse({ since: '-1' }).success).toBe(false);
  });
});
