import { ChevronRight } from "lucide-react";
import type { ReactNode } from "react";

export function SettingsHead({ title, subtitle, className = "", children }: {
  title: ReactNode;
  subtitle: string;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <div className={`page-head ${className}`.trim()}>
      <div>
        {typeof title === "string" ? <h1>{title}</h1> : title}
        <p>{subtitle}</p>
      </div>
      {children}
    </div>
  );
}

// A row that is one button and opens a sub-page.
export function NavRow({ title, subtitle, onOpen }: { title: string; subtitle?: string; onOpen: () => void }) {
  return (
    <button type="button" className="settings-row settings-nav-row" onClick={onOpen}>
      <div>
        <strong>{title}</strong>
        {subtitle !== undefined ? <span>{subtitle}</span> : null}
      </div>
      <ChevronRight size={20} aria-hidden="true" />
    </button>
  );
}

export function CompactRow({ title, subtitle, className = "" }: { title: string; subtitle: string; className?: string }) {
  return (
    <div className={`settings-row compact ${className}`.trim()}>
      <div>
        <strong>{title}</strong>
        <span>{subtitle}</span>
      </div>
    </div>
  );
}
