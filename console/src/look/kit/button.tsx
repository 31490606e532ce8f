import type { ButtonHTMLAttributes } from "react";
import { classNames } from "../colour";

export type ButtonVariant = "secondary" | "primary" | "ghost" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: "md" | "sm";
}

export function Button({ variant = "secondary", size = "md", type = "button", className, ...rest }: ButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      className={classNames("pk-btn", `pk-btn--${variant}`, size === "sm" && "pk-btn--sm", className)}
    />
  );
}
