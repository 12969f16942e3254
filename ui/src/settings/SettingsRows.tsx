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

// Stands where data of the settings would be when they could not be read:
// the title names what is missing, the code box the program's sentence.
export function UnreadableRow({ title, sentence }: { title: string; sentence: string }) {
  return (
    <div className="settings-row compact settings-unreadable-row" role="alert">
      <div>
        <strong>{title}</strong>
        <code className="settings-error-code">{sentence}</code>
      </div>
    </div>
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
