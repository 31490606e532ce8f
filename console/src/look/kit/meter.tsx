import type { HTMLAttributes } from "react";
import { classNames } from "../colour";

export interface MeterProps extends HTMLAttributes<HTMLDivElement> {
  /** Share used, 1 = full; may run past 1. */
  value: number;
  /** Part of the value drawn in the highlight colour. */
  highlight?: number;
  label: string;
  tone?: "accent" | "warning" | "danger";
}

const clampShare = (n: number) => (Number.isFinite(n) ? Math.min(1, Math.max(0, n)) : 0);
const percent = (share: number) => `${share * 100}%`;

export function Meter({ value, highlight, label, tone = "accent", className, ...rest }: MeterProps) {
  const fill = clampShare(value);
  const lit = Math.min(fill, clampShare(highlight ?? 0));
  return (
    <div
      role="meter"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      // Reported as is, so an overrun shows as e.g. 130 while the bar stays full.
      aria-valuenow={Number.isFinite(value) ? Math.round(value * 100) : 0}
      {...rest}
      className={classNames("pk-meter", `pk-meter--${tone}`, className)}
    >
      <span className="pk-meter__fill" style={{ width: percent(fill) }} />
      {lit > 0 ? <span className="pk-meter__highlight" style={{ width: percent(lit) }} /> : null}
    </div>
  );
}
