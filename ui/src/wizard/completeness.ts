// Whether a person is complete enough for the wizard to go on.
import type { AuthorizedPerson } from "../frame/commands";
import { isValidDate } from "./dates";
import type { Person } from "./persons";

function filled(text: string | undefined | null): boolean {
  return (text ?? "").trim() !== "";
}

export function isPersonComplete(person: Person): boolean {
  const required = [
    person.geschlecht,
    person.vorname,
    person.nachname,
    person.geburtsdatum,
    person.adresse,
    person.ort,
    person.staat,
  ];
  return required.every(filled) && isValidDate(person.geburtsdatum);
}

export function isAuthorizedPersonComplete(person: AuthorizedPerson): boolean {
  if (!isPersonComplete(person) || !filled(person.rolle) || !filled(person.relationCode)) return false;
  return person.relationCode !== "custom" || filled(person.customRelation);
}
