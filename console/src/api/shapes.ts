import { z } from 'zod';

// Records that belong to the route contract itself rather than to a resource family.

export const ApiErrorBody = z.object({
  error: z.string(),
  message: z.string(),
  details: z.unknown().optional(),
});
export type ApiErrorBody = z.infer<typeof ApiErrorBody>;

export const SecretName = z
  .string()
  .regex(/^[a-z0-9][a-z0-9_.-]{0,63}$/, { message: 'lowercase letters, digits, "_", "." and "-"' });
export type SecretName = z.infer<typeof SecretName>;

/** A stored secret; its value never comes back from the Supervisor. */
export const SecretEntry = z.object({
  name: SecretName,
  updatedAt: z.iso.datetime(),
});
export type SecretEntry = z.infer<typeof SecretEntry>;

export const IdParam = z.object({ id: z.string().min(1) });
export type IdParam = z.infer<typeof IdParam>;

/** The answer of routes whose body is plain text. */
export const RawText = z.string();

/** Non-empty text, the rule of most ids in paths and of optional repo filters. */
export const NonEmpty = z.string().min(1);

/** Text of 1 to 64 characters: ticket, contact and mailbox sign-in ids. */
export const ShortId = z.string().min(1).max(64);

/** A query member that may only be the text "true" or "false". */
export const QueryFlag = z.enum(['true', 'false']);

/** A number that arrives as query text. */
export const queryInt = (min: number, max?: number) => {
  const base = z.coerce.number<number | string>().int().min(min);
  return max === undefined ? base : base.max(max);
};

/** The `since`/`limit` paging of event and audit replays. */
export const PageQuery = z.object({
  since: queryInt(0).default(0),
  limit: queryInt(1, 5000).default(1000),
});
