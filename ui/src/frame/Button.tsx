import type { ButtonHTMLAttributes, ReactNode } from "react";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  icon?: ReactNode;
  variant?: ButtonVariant;
}

export function buttonClassName(variant: ButtonVariant, className: string): string {
  return `button button-${variant} ${className}`.trim();
}

// The button of every page.
export function Button({ children, icon, variant = "secondary", type = "button", className = "", ...rest }: ButtonProps) {
  return (
    <button type={type} className={buttonClassName(variant, className)} {...rest}>
      {icon ? <span className="button-icon">{icon}</span> : null}
      {children}
    </button>
  );
}
