import { z } from 'zod';

// Shared building blocks of every record exchanged with the Supervisor.

export { API_BASE_PATH, EVENT_STREAM_PATH, WS_SUBPROTOCOL, WS_TOKEN_PROTOCOL_PREFIX } from './paths';

const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;
const TIMESTAMP_PATTERN = /^(\d{4})-(\d{2})-(\d{2})T([01]\d|2[0-3]):([0-5]\d):([0-5]\d)(?:\.\d+)?Z$/;

function isLeapYear(year: number): boolean {
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

function dateExists(year: string, month: string, day: string): boolean {
  const y = Number(year);
  const m = Number(month);
  const d = Number(day);
  return m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

/** True for a UTC date-time with seconds and a trailing Z, on a day that exists. */
export function isTimestampText(text: string): boolean {
  const match = TIMESTAMP_PATTERN.exec(text);
  return match !== null && dateExists(match[1]!, match[2]!, match[3]!);
}

/** True for a YYYY-MM-DD date that exists. */
export function isDateText(text: string): boolean {
  const match = DATE_PATTERN.exec(text);
  return match !== null && dateExists(match[1]!, match[2]!, match[3]!);
}

export const Timestamp = z.string().refine(isTimestampText, { message: 'Invalid ISO datetime' });
export type Timestamp = z.infer<typeof Timestamp>;

// Exported as `DateText` so that importing it never shadows the global `Date`;
// `DateSchema` is an alias, and `Date` is offered as an export name only.
export const DateText = z.string().refine(isDateText, { message: 'Invalid ISO date' });
export type DateText = z.infer<typeof DateText>;
export { DateText as DateSchema, DateText as Date };

// zod's url(): trims, asks the WHATWG parser, and strips tab/CR/LF from the value.
export const Url = z.url();
export type Url = z.infer<typeof Url>;

export const EMAIL_PATTERN =
  /^(?:[A-Za-z0-9_'+\-]+\.)*[A-Za-z0-9_'+\-]*[A-Za-z0-9_+-]@(?:[A-Za-z0-9][A-Za-z0-9\-]*\.)+[A-Za-z]{2,}$/;
export const Email = z.string().regex(EMAIL_PATTERN, { message: 'Invalid email address' });
export type Email = z.infer<typeof Email>;

export const Sha256 = z.string().regex(/^[0-9a-f]{64}$/);
export type Sha256 = z.infer<typeof Sha256>;

export const CommitSha = z.string().regex(/^[0-9a-f]{40,64}$/);
export type CommitSha = z.infer<typeof CommitSha>;

export const RiskLevel = z.enum(['low', 'medium', 'high']);
export type RiskLevel = z.infer<typeof RiskLevel>;

export const Ok = z.object({ ok: z.literal(true) });
export type Ok = z.infer<typeof Ok>;

/**
 * For a record's cross-field rule: run it whenever the record is an object and
 * the fields it reads passed, so that its message is reported together with
 * the record's other issues rather than only once they are fixed.
 */
export function whenFieldsPassed(...fields: string[]) {
  return (payload: z.core.ParsePayload): boolean =>
    typeof payload.value === 'object' &&
    payload.value !== null &&
    !payload.issues.some((issue) => fields.includes(String(issue.path?.[0])));
}
