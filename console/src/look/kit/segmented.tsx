import type { HTMLAttributes } from "react";
import { classNames } from "../colour";

export interface SegmentedOption<V extends string> {
  value: V;
  label: string;
}

export interface SegmentedProps<V extends string> extends Omit<HTMLAttributes<HTMLDivElement>, "onChange"> {
  label: string;
  options: readonly SegmentedOption<V>[];
  value: V;
  onChange: (value: V) => void;
}

export function Segmented<V extends string>({ label, options, value, onChange, className, ...rest }: SegmentedProps<V>) {
  return (
    <div role="group" aria-label={label} {...rest} className={classNames("pk-segmented", className)}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          className="pk-segmented__option"
          aria-pressed={option.value === value}
          onClick={() => onChange(option.value)}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
