import { z } from 'zod';
import { Timestamp } from './primitives';

// Helpdesk requesters. A contact's export and erasure carry whole tickets, so
// those two records live with the tickets.

export const Contact = z.object({
  id: z.string(),
  name: z.string().nullable(),
  emails: z.array(z.string()),
  ticketCount: z.int().min(0),
  createdAt: Timestamp,
  updatedAt: Timestamp,
  erasedAt: Timestamp.nullable(),
});
export type Contact = z.infer<typeof Contact>;

export const ContactIdParam = z.object({
  id: z.string().min(1).max(64),
});
export type ContactIdParam = z.infer<typeof ContactIdParam>;

export const ContactQuery = z.object({
  q: z.string().trim().max(200).optional(),
  limit: z.coerce.number().int().min(1).max(500).default(200),
});
export type ContactQuery = z.infer<typeof ContactQuery>;
