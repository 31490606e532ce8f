import type { ReactNode } from 'react';
import { safeHref } from './safe-href';

/** A link to another site in a new tab; an address that is not http(s) shows as plain text. */
export function OutsideLink({ href, className, children }: { href: string | null; className?: string; children?: ReactNode }) {
  const address = safeHref(href);
  if (address === null) return <span className={className}>{children ?? href}</span>;
  return (
    <a className={className} href={address} target="_blank" rel="noopener noreferrer">
      {children ?? href}
    </a>
  );
}
