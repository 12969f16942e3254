import type { AuthorizedPerson } from "../frame/commands";
import { formatPersonName, formatRelationLabel } from "./relations";
import type { WizardForm } from "./wizardForm";

// The labels of the ranks. With four or more persons every further rank is
// "Hilfsweise" as well, so that each position has its option.
export function rankLabels(count: number): string[] {
  if (count === 3) return ["Primär", "Sekundär", "Tertiär"];
  return Array.from({ length: Math.max(count, 2) }, (_, position) => (position === 0 ? "Primär" : "Hilfsweise"));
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
