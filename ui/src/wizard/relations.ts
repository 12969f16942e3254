// The vocabulary of relations and genders and the rules built on it: gender
// from a relation, the guess of a relation from surname and birth year, the
// representation order and the relations that may occur only once.
import type { AuthorizedPerson } from "../frame/commands";
import type { Person } from "./persons";

export type RelationGroup = "spouse" | "child" | "parent" | "sibling";

export interface RelationOption {
  code: string;
  label: string;
  group: RelationGroup;
}

export const RELATION_OPTIONS: readonly RelationOption[] = [
  { code: "spouse_male", label: "Ehemann", group: "spouse" },
  { code: "spouse_female", label: "Ehefrau", group: "spouse" },
  { code: "child_male", label: "Sohn", group: "child" },
  { code: "child_female", label: "Tochter", group: "child" },
  { code: "parent_male", label: "Vater", group: "parent" },
  { code: "parent_female", label: "Mutter", group: "parent" },
  { code: "sibling_male", label: "Bruder", group: "sibling" },
  { code: "sibling_female", label: "Schwester", group: "sibling" },
  { code: "partner_male", label: "Lebenspartner", group: "spouse" },
  { code: "partner_female", label: "Lebenspartnerin", group: "spouse" },
];

export const CUSTOM_RELATION = "custom";
export const CUSTOM_RELATION_LABEL = "Sonderrelation";

export const GENDER_OPTIONS = ["männlich", "weiblich", "divers"] as const;

function relationOption(code: string): RelationOption | undefined {
  return RELATION_OPTIONS.find((option) => option.code === code);
}

// The gender that a relation code fixes, or none.
export function genderForRelationCode(code: string): string | undefined {
  if (code.endsWith("_male")) return "männlich";
  if (code.endsWith("_female")) return "weiblich";
  return undefined;
}

export type AuthorizedPersonField = keyof AuthorizedPerson;

// A new person record with one field set. A relation code also sets the gender
// it fixes, and every code but "custom" empties the named relation.
export function updateAuthorizedPersonField<K extends AuthorizedPersonField>(
  person: AuthorizedPerson,
  field: K,
  value: AuthorizedPerson[K],
): AuthorizedPerson {
  const next: AuthorizedPerson = { ...person, [field]: value };
  if (field === "relationCode") {
    const code = String(value ?? "");
    const gender = genderForRelationCode(code);
    if (gender !== undefined) next.geschlecht = gender;
    if (code !== CUSTOM_RELATION) next.customRelation = "";
  }
  return next;
}

export function formatRelationLabel(person: Pick<AuthorizedPerson, "relationCode" | "customRelation">): string {
  if (person.relationCode === CUSTOM_RELATION) {
    const named = person.customRelation ?? "";
    return named !== "" ? named : CUSTOM_RELATION_LABEL;
  }
  return relationOption(person.relationCode)?.label ?? "Relation offen";
}

export function formatPersonName(person: Pick<Person, "titel" | "vorname" | "nachname">): string {
  return [person.titel, person.vorname, person.nachname]
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(" ");
}

// The year of a date in the ISO form or in the form TT.MM.JJJJ.
export function birthYear(date: string): number | undefined {
  const iso = /^([0-9]{4})-[0-9]{2}-[0-9]{2}$/.exec(date);
  if (iso) return Number(iso[1]);
  const display = /^[0-9]{2}\.[0-9]{2}\.([0-9]{4})$/.exec(date);
  if (display) return Number(display[1]);
  return undefined;
}

function surnameTokens(surname: string): string[] {
  return surname
    .toLowerCase()
    .split(/[\s-]+/u)
    .filter((token) => Array.from(token).length >= 3);
}

export interface InferredRelation {
  code: string;
}

// The relation of the person towards the principal, guessed from a shared
// surname and the difference of the birth years.
export function inferRelation(principal: Person, person: Person): InferredRelation {
  const principalTokens = new Set(surnameTokens(principal.nachname));
  const shared = surnameTokens(person.nachname).some((token) => principalTokens.has(token));
  if (!shared) return { code: "" };
  const principalYear = birthYear(principal.geburtsdatum);
  const personYear = birthYear(person.geburtsdatum);
  if (principalYear === undefined || personYear === undefined) return { code: "" };
  const difference = personYear - principalYear;
  const kind = difference >= 17 ? "child" : difference <= -17 ? "parent" : "spouse";
  const form = person.geschlecht === "männlich" ? "male" : "female";
  return { code: `${kind}_${form}` };
}

const GROUP_RANK: Record<RelationGroup, number> = { spouse: 0, child: 1, parent: 2, sibling: 3 };
const OTHER_GROUP_RANK = 4;

function groupRank(code: string): number {
  const option = relationOption(code);
  return option ? GROUP_RANK[option.group] : OTHER_GROUP_RANK;
}

function hasPriority(person: AuthorizedPerson): person is AuthorizedPerson & { priority: number } {
  return typeof person.priority === "number";
}

// The representation order: ranked persons by rising priority, then the others
// by relation group; ties keep the order of the list.
export function sortAuthorizedPeople(people: readonly AuthorizedPerson[]): AuthorizedPerson[] {
  const ranked = people.filter(hasPriority).map((person, index) => ({ person, index }));
  ranked.sort((a, b) => a.person.priority - b.person.priority || a.index - b.index);
  const unranked = people.filter((person) => !hasPriority(person)).map((person, index) => ({ person, index }));
  unranked.sort((a, b) => groupRank(a.person.relationCode) - groupRank(b.person.relationCode) || a.index - b.index);
  return [...ranked, ...unranked].map((entry) => entry.person);
}

export type UniqueRelationKind = "spouse" | "mother" | "father";

export function uniqueRelationKind(code: string): UniqueRelationKind | undefined {
  if (relationOption(code)?.group === "spouse") return "spouse";
  if (code === "parent_female") return "mother";
  if (code === "parent_male") return "father";
  return undefined;
}

const CONFLICT_MESSAGES: Record<UniqueRelationKind, string> = {
  spouse: "Es kann nur ein Ehegatte bzw. eine Ehegattin ausgewählt werden.",
  mother: "Es kann nur eine Mutter ausgewählt werden.",
  father: "Es kann nur ein Vater ausgewählt werden.",
};

// The message for the person at the index when another person shares a
// relation that may occur only once; every person of the conflict gets it.
export function relationConflict(people: readonly AuthorizedPerson[], index: number): string | undefined {
  const kind = uniqueRelationKind(people[index]?.relationCode ?? "");
  if (kind === undefined) return undefined;
  const shared = people.some((other, otherIndex) => otherIndex !== index && uniqueRelationKind(other.relationCode) === kind);
  return shared ? CONFLICT_MESSAGES[kind] : undefined;
}

export function hasRelationConflict(people: readonly AuthorizedPerson[]): boolean {
  return people.some((_, index) => relationConflict(people, index) !== undefined);
}
