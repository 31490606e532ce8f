import { z } from 'zod';

// The Supervisor's hash-chained audit log: each entry's prevHash is the hash of
// the entry before it. Every Claude call made for a guest is marked here.

const HASH_PATTERN = /^[0-9a-f]{64}$/;

/** The prevHash of the first entry in the chain. */
export const AUDIT_CHAIN_START = '0'.repeat(64);

export const AuditEntry = z.object({
  seq: z.int().positive(),
  // Shown as given; the log does not promise a timestamp form here.
  at: z.string(),
  type: z.string(),
  data: z.unknown(),
  prevHash: z.string().regex(HASH_PATTERN),
  hash: z.string().regex(HASH_PATTERN),
});
export type AuditEntry = z.infer<typeof AuditEntry>;

/** The entries after `since`, oldest first, at most `limit` of them. */
export const AuditQuery = z.object({
  since: z.coerce.number().int().min(0).default(0),
  limit: z.coerce.number().int().min(1).max(5000).default(1000),
});
export type AuditQuery = z.infer<typeof AuditQuery>;
