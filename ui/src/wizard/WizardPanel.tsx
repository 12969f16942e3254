import type { ReactNode } from "react";

export interface WizardPanelProps {
  icon: ReactNode;
  title: string;
  subtitle: string;
  action?: ReactNode;
  children?: ReactNode;
}

export function WizardPanel({ icon, title, subtitle, action, children }: WizardPanelProps) {
  return (
    <section className="wizard-panel">
      <div className="wizard-panel-head">
        <div className="wizard-title">
          <span className="wizard-icon">{icon}</span>
          <div>
            <h2>{title}</h2>
            <p>{subtitle}</p>
          </div>
        </div>
        {action}
      </div>
      {children}
    </section>
  );
}
