import { forwardRef, type SelectHTMLAttributes } from "react";
import { classNames } from "../colour";

export type SelectProps = SelectHTMLAttributes<HTMLSelectElement>;

/** A drop-down drawn by the console in both themes, not the platform's grey one. */
export const Select = forwardRef<HTMLSelectElement, SelectProps>(function Select({ className, ...rest }, ref) {
  return <select ref={ref} {...rest} className={classNames("pk-select", className)} />;
});
