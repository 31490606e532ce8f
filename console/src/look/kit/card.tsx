// Containers of the kit: the card, the empty state and the figure block.
import type { HTMLAttributes, ReactNode, Ref } from "react";
import { classNames } from "../colour";

export interface CardProps extends Omit<HTMLAttributes<HTMLElement>, "title"> {
  title?: ReactNode;
  actions?: ReactNode;
  tone?: "default" | "accent" | "danger";
  /** Id of the title element, for callers that label the card by its title. */
  titleId?: string;
  /** The card's section element (passed through to it). */
  ref?: Ref<HTMLElement>;
}

export function Card({ title, actions, tone = "default", titleId, className, children, ...rest }: CardProps) {
  const hasHeader = title != null || actions != null;
  return (
    <section {...rest} className={classNames("pk-card", tone !== "default" && `pk-card--${tone}`, className)}>
      {hasHeader ? (
        <div className="pk-card__header">
          {title != null ? (
            <h2 className="pk-card__title" id={titleId}>
              {title}
            </h2>
          ) : null}
          {actions != null ? <div className="pk-card__actions">{actions}</div> : null}
        </div>
      ) : null}
      {children}
    </section>
  );
}

export interface EmptyStateProps extends Omit<HTMLAttributes<HTMLDivElement>, "title"> {
  title: ReactNode;
  action?: ReactNode;
  art?: ReactNode;
  /** The title is the screen's own heading (a screen that shows nothing else). */
  heading?: boolean;
}

export function EmptyState({ title, action, art, heading = false, className, children, ...rest }: EmptyStateProps) {
  return (
    <div {...rest} className={classNames("pk-empty", className)}>
      {art != null ? <div className="pk-empty__art">{art}</div> : null}
      {heading ? <h1 className="pk-empty__title">{title}</h1> : <p className="pk-empty__title">{title}</p>}
      {children != null && children !== false ? <div className="pk-empty__body">{children}</div> : null}
      {action != null ? <div className="pk-empty__action">{action}</div> : null}
    </div>
  );
}

export interface StatProps extends HTMLAttributes<HTMLDivElement> {
  label: string;
  value: ReactNode;
  detail?: ReactNode;
}

export function Stat({ label, value, detail, className, children, ...rest }: StatProps) {
  return (
    <div role="group" aria-label={label} {...rest} className={classNames("pk-stat", className)}>
      <span className="pk-stat__label">{label}</span>
      <span className="pk-stat__value">{value}</span>
      {detail != null ? <span className="pk-stat__detail">{detail}</span> : null}
      {children}
    </div>
  );
}
