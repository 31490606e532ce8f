import type { HTMLAttributes } from "react";
import { classNames } from "../colour";
import type { Tone } from "./tones";

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement> {
  tone?: Tone;
}

export function Badge({ tone = "neutral", className, ...rest }: BadgeProps) {
  return <span {...rest} className={classNames("pk-badge", `pk-badge--${tone}`, className)} />;
}

export type ModelKind = "local" | "claude" | "other";

const MODEL_LABELS: Record<ModelKind, string> = { local: "local", claude: "Claude", other: "other" };

export interface ModelChipProps extends HTMLAttributes<HTMLSpanElement> {
  kind: ModelKind;
  model?: string | null;
  /** Only the kind label; the model stays in the tooltip. */
  compact?: boolean;
}

export function ModelChip({ kind, model, compact, className, ...rest }: ModelChipProps) {
  const label = MODEL_LABELS[kind];
  return (
    <span
      title={model ? `${label} model: ${model}` : `${label} model`}
      aria-label={model ? `${label} model ${model}` : `${label} model`}
      {...rest}
      className={classNames("pk-badge", "pk-model", `pk-model--${kind}`, className)}
    >
      <span className="pk-model__kind">{label}</span>
      {!compact && model ? <span className="pk-model__name">{model}</span> : null}
    </span>
  );
}
