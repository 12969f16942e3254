// The page's person records and their start values.
import type { AuthorizedPerson, PersonDetails } from "../frame/commands";

export type Person = PersonDetails;

export const PERSON_ROLES = ["Bevollmächtigte Person", "Ersatzbevollmächtigte Person"] as const;
export type PersonRole = (typeof PERSON_ROLES)[number];

export function emptyPerson(geschlecht = "weiblich"): Person {
  return {
    titel: "",
    geschlecht,
    vorname: "",
    nachname: "",
    geburtsdatum: "",
    adresse: "",
    ort: "",
    staat: "Österreich",
    rawText: "",
  };
}

export function emptyAuthorizedPerson(): AuthorizedPerson {
  return {
    ...emptyPerson("weiblich"),
    rolle: "Bevollmächtigte Person",
    relationCode: "",
    customRelation: "",
    priority: null,
  };
}
