import type { ReactNode } from "react";
import { formatNotaryName, type Notar } from "../frame/commands";
import { isoToDisplayDate } from "./dates";
import { findNotary } from "./notaries";
import { formatPersonName, formatRelationLabel } from "./relations";
import type { WizardForm } from "./wizardForm";

export function SummaryBox({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="summary-box">
      <h3>{title}</h3>
      <div>{children}</div>
    </div>
  );
}

const NO_NOTARY = "Kein Notar ausgewählt";

export interface DocumentSummaryProps {
  form: WizardForm;
  notaries: readonly Notar[];
}

export function DocumentSummary({ form, notaries }: DocumentSummaryProps) {
  const notary = findNotary(notaries, form.notarId);
  const represented = findNotary(notaries, form.representedNotarId);
  const principal = form.principal;
  const place = [principal.adresse, principal.ort, principal.staat].filter((part) => part !== "").join(", ");
  return (
    <div className="summary-grid">
      <SummaryBox title="Notar">
        <strong>{form.notar !== "" ? form.notar : NO_NOTARY}</strong>
        {notary?.isSubstitute ? (
          <span>Als Substitut von {represented ? formatNotaryName(represented) : NO_NOTARY}</span>
        ) : null}
      </SummaryBox>
      <SummaryBox title="Vollmachtgeber">
        <strong>{formatPersonName(principal)}</strong>
        <span>{principal.geburtsdatum !== "" ? isoToDisplayDate(principal.geburtsdatum) : "Geburtsdatum offen"}</span>
        <span>{place}</span>
      </SummaryBox>
      <SummaryBox title="Bevollmächtigte">
        {form.authorizedPeople.map((person, index) => (
          <div className="summary-person" key={index}>
            <strong>{formatPersonName(person)}</strong>
            <span>
              {person.rolle}, {formatRelationLabel(person)}
            </span>
          </div>
        ))}
      </SummaryBox>
    </div>
  );
}
