// Whether a person is complete enough for the wizard to go on, and which of
// its fields keep it from being so.
import type { AuthorizedPerson } from "../frame/commands";
import { dateProblemText, isValidDate } from "./dates";
import type { Person } from "./persons";
import { CUSTOM_RELATION } from "./relations";

export type PersonFieldKey = "geschlecht" | "vorname" | "nachname" | "geburtsdatum" | "adresse" | "ort" | "staat";
export type AuthorizedPersonFieldKey = PersonFieldKey | "rolle" | "relationCode" | "customRelation";

const PERSON_FIELDS: readonly PersonFieldKey[] = ["geschlecht", "vorname", "nachname", "geburtsdatum", "adresse", "ort", "staat"];

function filled(text: string | undefined | null): boolean {
  return (text ?? "").trim() !== "";
}

// The required fields that are empty, and the birth date when it is no real
// date, in the order of the editors.
export function missingPersonFields(person: Person): PersonFieldKey[] {
  return PERSON_FIELDS.filter((key) => (key === "geburtsdatum" ? !isValidDate(person.geburtsdatum) : !filled(person[key])));
}

export function missingAuthorizedPersonFields(person: AuthorizedPerson): AuthorizedPersonFieldKey[] {
  const missing: AuthorizedPersonFieldKey[] = [];
  if (!filled(person.rolle)) missing.push("rolle");
  missing.push(...missingPersonFields(person));
  if (!filled(person.relationCode)) missing.push("relationCode");
  else if (person.relationCode === CUSTOM_RELATION && !filled(person.customRelation)) missing.push("customRelation");
  return missing;
}

export function isPersonComplete(person: Person): boolean {
  return missingPersonFields(person).length === 0;
}

export function isAuthorizedPersonComplete(person: AuthorizedPerson): boolean {
  return missingAuthorizedPersonFields(person).length === 0;
}

const FILL_IN = "Bitte ausfüllen.";
const CHOOSE = "Bitte auswählen.";
const CHOOSE_RELATION = "Bitte wählen Sie eine Relation aus.";

// What a missing field says below it.
export function missingFieldText(person: AuthorizedPerson, key: AuthorizedPersonFieldKey): string {
  switch (key) {
    case "geburtsdatum":
      return dateProblemText(person.geburtsdatum) ?? FILL_IN;
    case "relationCode":
      return CHOOSE_RELATION;
    case "rolle":
    case "geschlecht":
      return CHOOSE;
    default:
      return FILL_IN;
  }
}
