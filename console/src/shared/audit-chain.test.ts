import { describe, expect, test } from 'vitest';
import { AUDIT_CHAIN_START, type AuditEntry } from '../records';
import { checkAuditChain } from './audit-chain';

const h = (n: number) => n.toString(16).padStart(64, '0');
const entry = (seq: number, prevHash: string, hash: string): AuditEntry => ({ seq, at: '', type: 't', data: null, prevHash, hash });
const good = [entry(1, AUDIT_CHAIN_START, h(1)), entry(2, h(1), h(2)), entry(3, h(2), h(3))];

describe('checkAuditChain', () => {
  test.each([
    ['a whole log', good, { intact: true, entries: 3 }],
    ['no entries', [], { intact: true, entries: 0 }],
    ['a page after the start', good.slice(1), { intact: true, entries: 2 }],
    ['a first entry that does not start the chain', [entry(1, h(9), h(1))], { intact: false, seq: 1 }],
    ['a missing entry', [good[0]!, good[2]!], { intact: false, seq: 3 }],
    ['an entry linked to the wrong one', [good[0]!, entry(2, h(7), h(2))], { intact: false, seq: 2 }],
    ['an entry whose hash repeats its link', [good[0]!, entry(2, h(1), h(1))], { intact: false, seq: 2 }],
  ])('%s', (_, entries, expected) => {
    expect(checkAuditChain(entries)).toMatchObject(expected);
  });
});
