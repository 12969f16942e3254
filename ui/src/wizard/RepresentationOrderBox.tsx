import type { AuthorizedPerson } from "../frame/commands";
import { formatPersonName, formatRelationLabel } from "./relations";
import type { WizardForm } from "./wizardForm";

// The deed words a representation order for two or three persons only; for
// more, the box says so instead of offering ranks the document cannot take.
export const MAX_RANKED_PEOPLE = 3;
export const ORDER_NOT_OFFERED =
  "Eine Vertretungsreihenfolge kann nur für zwei oder drei bevollmächtigte Personen festgelegt werden.";

// The labels of the ranks, one per person.
export function rankLabels(count: number): string[] {
  return count === 3 ? ["Primär", "Sekundär", "Tertiär"] : ["Primär", "Hilfsweise"];
}

// Person indices in rank order: by priority, a person without one by its
// position in the list; equal keys keep the list order.
export function currentOrder(people: readonly AuthorizedPerson[]): number[] {
  return people
    .map((person, index) => ({ index, key: typeof person.priority === "number" ? person.priority : index + 1 }))
    .sort((a, b) => a.key - b.key || a.index - b.index)
    .map((entry) => entry.index);
}

export function swapRanks(order: readonly number[], from: number, to: number): number[] {
  const next = [...order];
  [next[from], next[to]] = [next[to], next[from]];
  return next;
}

export interface RepresentationOrderBoxProps {
  form: WizardForm;
  onSelect: (order: number[] | null) => void;
}

export function RepresentationOrderBox({ form, onSelect }: RepresentationOrderBoxProps) {
  const people = form.authorizedPeople;
  if (people.length < 2) return null;
  if (people.length > MAX_RANKED_PEOPLE) {
    return (
      <div className="summary-box primary-selection-box">
        <h3>Vertretungsreihenfolge</h3>
        <p className="field-hint">{ORDER_NOT_OFFERED}</p>
      </div>
    );
  }
  const ranked = people.every((person) => typeof person.priority === "number");
  const order = currentOrder(people);
  const labels = rankLabels(people.length);
  return (
    <div className="summary-box primary-selection-box">
      <h3>Vertretungsreihenfolge</h3>
      <label className="checkbox-row">
        <input type="checkbox" checked={ranked} onChange={(event) => onSelect(event.target.checked ? order : null)} />
        <span>Vertretungsreihenfolge festlegen</span>
      </label>
      {ranked ? (
        <div className="primary-selection-list">
          {order.map((personIndex, position) => {
            const person = people[personIndex];
            const name = formatPersonName(person);
            return (
              <div className="checkbox-row" key={personIndex}>
                <span>
                  <strong>{name}</strong> · {formatRelationLabel(person)}
                </span>
                <select
                  className="input"
                  aria-label={`Priorität für ${name}`}
                  value={String(position)}
                  onChange={(event) => onSelect(swapRanks(order, position, Number(event.target.value)))}
                >
                  {labels.map((label, option) => (
                    <option key={option} value={String(option)}>
                      {`${option + 1}. ${label}`}
                    </option>
                  ))}
                </select>
              </div>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
