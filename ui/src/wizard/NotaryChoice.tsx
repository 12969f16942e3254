import { formatNotaryName, type Notar } from "../frame/commands";
import { Field } from "./fields";
import { chooseNotary, findNotary, notaryCandidates, type NotaryChoiceValue } from "./notaries";

export interface NotaryChoiceProps {
  notaries: readonly Notar[];
  // Why no notary is known when the settings could not be read; absent when
  // they were read.
  unavailable?: string | null;
  notarId: string | undefined;
  representedNotarId: string | undefined;
  onNotaryChange: (choice: NotaryChoiceValue) => void;
  onRepresentedChange: (representedNotarId: string) => void;
}

// The notary of the deed and, for a substitute, the notary represented.
export function NotaryChoice({ notaries, unavailable, notarId, representedNotarId, onNotaryChange, onRepresentedChange }: NotaryChoiceProps) {
  if (notaries.length === 0 && unavailable) {
    return (
      <Field label="Notar">
        <select className="input" disabled value="">
          <option value="">Kein Notar verfügbar</option>
        </select>
        <span className="field-error-text">{unavailable}</span>
      </Field>
    );
  }
  if (notaries.length === 0) {
    return (
      <Field label="Notar" hint="Noch keine Notare hinterlegt. Legen Sie welche unter Einstellungen → Stammdaten → Notare an.">
        <select className="input" disabled value="">
          <option value="">Kein Notar hinterlegt</option>
        </select>
      </Field>
    );
  }
  const chosen = findNotary(notaries, notarId);
  return (
    <>
      <Field label="Notar">
        <select
          className="input"
          value={chosen ? chosen.id : ""}
          onChange={(event) => {
            const notary = findNotary(notaries, event.target.value);
            if (notary) onNotaryChange(chooseNotary(notaries, notary));
          }}
        >
          {/* Shows no choice while none is made, so that picking even the only
              notary is a change; it is not offered in the list. */}
          {chosen ? null : <option value="" disabled hidden />}
          {notaries.map((notary) => (
            <option key={notary.id} value={notary.id}>
              {formatNotaryName(notary)}
              {notary.isSubstitute ? " (Substitut)" : ""}
            </option>
          ))}
        </select>
      </Field>
      {chosen?.isSubstitute ? (
        <Field label="Vertretener Notar">
          <select className="input" value={representedNotarId ?? ""} onChange={(event) => onRepresentedChange(event.target.value)}>
            <option value="">Bitte auswählen</option>
            {notaryCandidates(notaries, chosen).map((candidate) => (
              <option key={candidate.id} value={candidate.id}>
                {formatNotaryName(candidate)}
              </option>
            ))}
          </select>
        </Field>
      ) : null}
    </>
  );
}
