import { AUDIT_CHAIN_START, type AuditEntry } from '../records';

export type AuditChainCheck = { intact: true; entries: number } | { intact: false; seq: number; reason: string };

/**
 * Checks the links of a run of audit entries, oldest first: rising sequence numbers, each
 * entry's prevHash the hash of the one before, and the first entry of the log starting the chain.
 */
export function checkAuditChain(entries: readonly AuditEntry[]): AuditChainCheck {
  let previous: AuditEntry | null = null;
  for (const entry of entries) {
    if (previous === null) {
      if (entry.seq === 1 && entry.prevHash !== AUDIT_CHAIN_START) {
        return { intact: false, seq: entry.seq, reason: 'The first entry does not start the chain' };
      }
    } else {
      if (entry.seq !== previous.seq + 1) {
        return { intact: false, seq: entry.seq, reason: `Entry ${previous.seq + 1} is missing` };
      }
      if (entry.prevHash !== previous.hash) {
        return { intact: false, seq: entry.seq, reason: `Entry ${entry.seq} does not follow entry ${previous.seq}` };
      }
    }
    if (entry.hash === entry.prevHash) {
      return { intact: false, seq: entry.seq, reason: `Entry ${entry.seq} repeats the hash before it` };
    }
    previous = entry;
  }
  return { intact: true, entries: entries.length };
}
