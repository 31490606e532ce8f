import { z } from 'zod';
import { Timestamp } from './primitives';

// Paired phones. A revoked device stays listed and its messages are refused.

export const Device = z.object({
  id: z.string(),
  name: z.string(),
  pairedAt: Timestamp,
  lastSeenAt: Timestamp.nullable(),
  revokedAt: Timestamp.nullable(),
  push: z.boolean(),
  highRiskApprovals: z.boolean().default(true),
  guestId: z.string().nullable().optional(),
});
export type Device = z.infer<typeof Device>;

/** A single-use pairing URI for the QR code, valid for 10 minutes. */
export const Pairing = z.object({
  uri: z.string(),
  supervisorId: z.string(),
  relay: z.string(),
  expiresAt: Timestamp,
});
export type Pairing = z.infer<typeof Pairing>;
