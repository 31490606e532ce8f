// Reads the summary of a send_email approval: a headline, header lines, then the body.
import type { Outside } from '../../shared/outside-text';

/** A parsed outgoing email: every part is the agent's text. */
export interface OutboundEmail {
  headline: Outside;
  from: Outside;
  to: Outside[];
  cc: Outside[];
  subject: Outside;
  inReplyTo: Outside | null;
  attached: Outside | null;
  body: Outside;
}

type HeaderName = 'From' | 'To' | 'Cc' | 'Subject' | 'In reply to' | 'Attached';
const HEADER_NAMES: readonly HeaderName[] = ['From', 'To', 'Cc', 'Subject', 'In reply to', 'Attached'];

const addressList = (value: string | undefined): string[] =>
  (value ?? '')
    .split(',')
    .map((part) => part.trim())
    .filter((part) => part !== '');

/** The email in an approval summary, or null when the summary does not follow the header format. */
export function parseOutboundEmail(summary: string): OutboundEmail | null {
  const text = summary.replace(/\r\n/g, '\n');
  const blank = text.indexOf('\n\n');
  if (blank < 0) return null;
  const headline = text.slice(0, blank).trim();
  const lines = text.slice(blank + 2).split('\n');
  const headers = new Map<HeaderName, string>();
  let index = 0;
  for (; index < lines.length && lines[index] !== ''; index++) {
    const line = lines[index]!;
    const name = HEADER_NAMES.find((candidate) => line.startsWith(`${candidate}: `));
    if (name === undefined) return null;
    headers.set(name, line.slice(name.length + 2));
  }
  const from = headers.get('From');
  const to = headers.get('To');
  const subject = headers.get('Subject');
  if (from === undefined || to === undefined || subject === undefined) return null;
  return {
    headline,
    from,
    to: addressList(to),
    cc: addressList(headers.get('Cc')),
    subject,
    inReplyTo: headers.get('In reply to') ?? null,
    attached: headers.get('Attached') ?? null,
    body: lines
      .slice(index + 1)
      .join('\n')
      .replace(/\n+$/, ''),
  };
}
