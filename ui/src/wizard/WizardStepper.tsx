import { Check } from "lucide-react";
import { WIZARD_STEPS } from "./wizardForm";

export interface WizardStepperProps {
  currentStep: number;
  allDone?: boolean;
}

// Shows where the wizard stands; it cannot be clicked.
export function WizardStepper({ currentStep, allDone = false }: WizardStepperProps) {
  const last = WIZARD_STEPS.length - 1;
  return (
    <nav className="stepper" aria-label="Dokument-Erstellung">
      {WIZARD_STEPS.map((name, index) => {
        const completed = index < currentStep || (allDone && index === last);
        const active = index === currentStep && !(allDone && index === last);
        const className = ["stepper-item", active ? "active" : "", completed ? "completed" : ""].filter(Boolean).join(" ");
        return (
          <div className={className} key={name} aria-current={active ? "step" : undefined}>
            <span>{completed ? <Check size={17} aria-hidden="true" /> : index + 1}</span>
            <strong>{name}</strong>
          </div>
        );
      })}
    </nav>
  );
}
