import type { ReactNode } from 'react';

/** The address when it is an http or https URL; anything else is never made a link. */
export function webAddress(text: string | null | undefined): string | null {
  if (typeof text !== 'string') return null;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
}

/** A link to another site in a new tab; an address that is not http(s) shows as plain text. */
export function OutsideLink({ href, className, children }: { href: string | null; className?: string; children?: ReactNode }) {
  const address = webAddress(href);
  if (address === null) return <span className={className}>{children ?? href}</span>;
  return (
    <a className={className} href={address} target="_blank" rel="noopener noreferrer">
      {children ?? href}
    </a>
  );
}
