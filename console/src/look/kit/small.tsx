// The one-element pieces of the kit: key caps, status dots and the spinner.
import type { HTMLAttributes } from "react";
import { classNames } from "../colour";
import type { Tone } from "./tones";

export function Kbd({ className, ...rest }: HTMLAttributes<HTMLElement>) {
  return <kbd {...rest} className={classNames("pk-kbd", className)} />;
}

export interface DotProps extends HTMLAttributes<HTMLSpanElement> {
  tone?: Tone;
  /** Without a label the dot is decoration only. */
  label?: string;
}

export function Dot({ tone = "neutral", label, className, ...rest }: DotProps) {
  const a11y = label ? { role: "img", "aria-label": label } : { "aria-hidden": true };
  return <span {...a11y} {...rest} className={classNames("pk-dot", `pk-dot--${tone}`, className)} />;
}

export interface SpinnerProps extends HTMLAttributes<HTMLSpanElement> {
  label?: string;
}

export function Spinner({ label = "Working", className, ...rest }: SpinnerProps) {
  return <span role="status" aria-label={label} {...rest} className={classNames("pk-spinner", className)} />;
}

/** Text meant only for screen readers. */
export function SrOnly({ className, ...rest }: HTMLAttributes<HTMLSpanElement>) {
  return <span {...rest} className={classNames("pk-sr-only", className)} />;
}
