import { Children, Fragment, type ReactNode } from 'react';

/**
 * Details on one line, parted by a dot: "Ola · Unassigned · ideas · 10m ago". Badges given in
 * `lead` come first, spaced but not parted; empty children are left out.
 */
export function MetaRow({ lead, children, className }: { lead?: ReactNode; children?: ReactNode; className?: string }) {
  const items = Children.toArray(children);
  return (
    <span className={className === undefined ? 'meta-row' : `meta-row ${className}`}>
      {lead}
      {items.map((item, at) => (
        <Fragment key={at}>
          {at > 0 ? (
            <span className="meta-row__sep" aria-hidden="true">
              ·
            </span>
          ) : null}
          {item}
        </Fragment>
      ))}
    </span>
  );
}
