import { describe, expect, it } from "vitest";
import type { AuthorizedPerson } from "../frame/commands";
import { emptyAuthorizedPerson, emptyPerson } from "./persons";
import {
  birthYear,
  formatPersonName,
  formatRelationLabel,
  GENDER_OPTIONS,
  genderForRelationCode,
  hasRelationConflict,
  inferRelation,
  RELATION_OPTIONS,
  relationConflict,
  sortAuthorizedPeople,
  uniqueRelationKind,
  updateAuthorizedPersonField,
} from "./relations";

function person(fields: Partial<AuthorizedPerson>): AuthorizedPerson {
  return { ...emptyAuthorizedPerson(), ...fields };
}

const SPOUSE_MESSAGE = "Es kann nur ein Ehegatte bzw. eine Ehegattin ausgewählt werden.";
const MOTHER_MESSAGE = "Es kann nur eine Mutter ausgewählt werden.";
const FATHER_MESSAGE = "Es kann nur ein Vater ausgewählt werden.";

describe("the relation vocabulary", () => {
  it("lists the ten codes in their order with labels and groups, and the three genders", () => {
    expect(RELATION_OPTIONS.map((option) => [option.code, option.label, option.group])).toEqual([
      ["spouse_male", "Ehemann", "spouse"],
      ["spouse_female", "Ehefrau", "spouse"],
      ["child_male", "Sohn", "child"],
      ["child_female", "Tochter", "child"],
      ["parent_male", "Vater", "parent"],
      ["parent_female", "Mutter", "parent"],
      ["sibling_male", "Bruder", "sibling"],
      ["sibling_female", "Schwester", "sibling"],
      ["partner_male", "Lebenspartner", "spouse"],
      ["partner_female", "Lebenspartnerin", "spouse"],
    ]);
    expect(GENDER_OPTIONS).toEqual(["männlich", "weiblich", "divers"]);
  });

  it.each([
    ["spouse_male", "männlich"],
    ["partner_female", "weiblich"],
    ["parent_female", "weiblich"],
    ["custom", undefined],
    ["", undefined],
  ])("%s fixes the gender %s", (code, gender) => {
    expect(genderForRelationCode(code)).toBe(gender);
  });
});

describe("updateAuthorizedPersonField", () => {
  it("choosing Mutter sets weiblich and empties the special relation", () => {
    const before = person({ geschlecht: "männlich", relationCode: "custom", customRelation: "Nichte" });
    const after = updateAuthorizedPersonField(before, "relationCode", "parent_female");
    expect([after.relationCode, after.geschlecht, after.customRelation]).toEqual(["parent_female", "weiblich", ""]);
    expect(before.relationCode).toBe("custom");
  });

  it("choosing Sonderrelation keeps gender and special relation", () => {
    const before = person({ geschlecht: "divers", relationCode: "", customRelation: "Neffe" });
    const after = updateAuthorizedPersonField(before, "relationCode", "custom");
    expect([after.geschlecht, after.customRelation]).toEqual(["divers", "Neffe"]);
  });

  it("going back to no relation keeps the gender and empties the special relation", () => {
    const before = person({ geschlecht: "weiblich", relationCode: "custom", customRelation: "Nichte" });
    const after = updateAuthorizedPersonField(before, "relationCode", "");
    expect([after.geschlecht, after.customRelation]).toEqual(["weiblich", ""]);
  });

  it("other fields change alone", () => {
    const before = person({ relationCode: "custom", customRelation: "Nichte" });
    const after = updateAuthorizedPersonField(before, "vorname", "Eva");
    expect(after).toEqual({ ...before, vorname: "Eva" });
  });
});

describe("labels and names", () => {
  it.each([
    ["custom", "Vertrauensperson", "Vertrauensperson"],
    ["custom", "", "Sonderrelation"],
    ["", "", "Relation offen"],
    ["cousin", "", "Relation offen"],
    ["sibling_female", "ignored", "Schwester"],
  ])("%s with %j reads %s", (relationCode, customRelation, label) => {
    expect(formatRelationLabel({ relationCode, customRelation })).toBe(label);
  });

  it("joins title and names and leaves the empty ones out", () => {
    expect(formatPersonName({ titel: "Mag. Dr.", vorname: "Anna Maria", nachname: "Huber" })).toBe(
      "Mag. Dr. Anna Maria Huber",
    );
    expect(formatPersonName({ titel: "", vorname: "Anna", nachname: "" })).toBe("Anna");
  });
});

describe("birthYear", () => {
  it.each([
    ["1950-02-01", 1950],
    ["01.02.1950", 1950],
    ["1.2.1950", undefined],
    ["12.03.", undefined],
    ["", undefined],
    ["1950", undefined],
  ])("%s gives %s", (date, year) => {
    expect(birthYear(date)).toBe(year);
  });
});

describe("inferRelation", () => {
  const principal = (nachname: string, geburtsdatum: string) => ({ ...emptyPerson("weiblich"), nachname, geburtsdatum });
  const other = (geschlecht: string, nachname: string, geburtsdatum: string) => ({
    ...emptyPerson(geschlecht),
    nachname,
    geburtsdatum,
  });

  it.each([
    ["a son thirty years younger", principal("Huber", "1950-01-01"), other("männlich", "Huber", "1980-05-05"), "child_male"],
    ["a mother with a double name", principal("Huber", "1980-01-01"), other("weiblich", "Maier-Huber", "1950-01-01"), "parent_female"],
    ["a wife five years younger", principal("Huber", "1950-01-01"), other("weiblich", "Huber", "1955-01-01"), "spouse_female"],
    ["a husband two years older", principal("Huber", "1950-01-01"), other("männlich", "Huber", "1948-01-01"), "spouse_male"],
    ["a divers child takes the female form", principal("Huber", "1950-01-01"), other("divers", "Huber", "1990-01-01"), "child_female"],
    ["December and January seventeen years later count as 17", principal("Huber", "1950-12-31"), other("weiblich", "Huber", "1967-01-01"), "child_female"],
    ["sixteen years are still a spouse", principal("Huber", "1950-01-01"), other("männlich", "Huber", "1966-01-01"), "spouse_male"],
    ["minus seventeen is a parent", principal("Huber", "1967-01-01"), other("männlich", "Huber", "1950-01-01"), "parent_male"],
    ["typed and parsed dates give the same year", principal("Huber", "01.01.1950"), other("männlich", "HUBER", "1980-01-01"), "child_male"],
    ["umlauts in any letter case", principal("Öller", "1950-01-01"), other("männlich", "ÖLLER", "1980-01-01"), "child_male"],
    ["a shared two-letter surname is no guess", principal("Li", "1950-01-01"), other("männlich", "Li", "1980-01-01"), ""],
    ["another surname is no guess", principal("Huber", "1950-01-01"), other("männlich", "Maier", "1980-01-01"), ""],
    ["a missing birth date is no guess", principal("Huber", "1950-01-01"), other("männlich", "Huber", ""), ""],
    ["a date in another form is no guess", principal("Huber", "1950-01-01"), other("männlich", "Huber", "1.1.1980"), ""],
  ])("%s", (_case, principalPerson, person, code) => {
    expect(inferRelation(principalPerson, person).code).toBe(code);
  });
});

describe("sortAuthorizedPeople", () => {
  const names = (people: AuthorizedPerson[]) => people.map((entry) => entry.vorname);

  it("orders child, spouse, none, parent as spouse, child, parent, none", () => {
    const people = [
      person({ vorname: "Kind", relationCode: "child_male" }),
      person({ vorname: "Gatte", relationCode: "spouse_male" }),
      person({ vorname: "Offen", relationCode: "" }),
      person({ vorname: "Mutter", relationCode: "parent_female" }),
    ];
    expect(names(sortAuthorizedPeople(people))).toEqual(["Gatte", "Kind", "Mutter", "Offen"]);
    expect(names(people)).toEqual(["Kind", "Gatte", "Offen", "Mutter"]);
  });

  it("puts ranked persons first by priority and keeps the list order within equal keys", () => {
    const people = [
      person({ vorname: "Tochter1", relationCode: "child_female" }),
      person({ vorname: "Eigene", relationCode: "custom" }),
      person({ vorname: "Rang2", relationCode: "sibling_male", priority: 2 }),
      person({ vorname: "Tochter2", relationCode: "child_female" }),
      person({ vorname: "Partner", relationCode: "partner_male" }),
      person({ vorname: "Rang1a", relationCode: "child_male", priority: 1 }),
      person({ vorname: "Bruder", relationCode: "sibling_male" }),
      person({ vorname: "Rang1b", relationCode: "spouse_male", priority: 1 }),
    ];
    expect(names(sortAuthorizedPeople(people))).toEqual([
      "Rang1a",
      "Rang1b",
      "Rang2",
      "Partner",
      "Tochter1",
      "Tochter2",
      "Bruder",
      "Eigene",
    ]);
  });
});

describe("relations that may occur only once", () => {
  it.each([
    ["spouse_male", "spouse"],
    ["partner_female", "spouse"],
    ["parent_female", "mother"],
    ["parent_male", "father"],
    ["child_male", undefined],
    ["custom", undefined],
  ])("%s is of the kind %s", (code, kind) => {
    expect(uniqueRelationKind(code)).toBe(kind);
  });

  it.each([
    ["a spouse and a partner", ["spouse_male", "partner_female"], [SPOUSE_MESSAGE, SPOUSE_MESSAGE]],
    ["two mothers", ["parent_female", "child_male", "parent_female"], [MOTHER_MESSAGE, undefined, MOTHER_MESSAGE]],
    ["two fathers", ["parent_male", "parent_male"], [FATHER_MESSAGE, FATHER_MESSAGE]],
    ["a mother and a father", ["parent_female", "parent_male"], [undefined, undefined]],
    ["two children", ["child_female", "child_male"], [undefined, undefined]],
    ["two siblings", ["sibling_female", "sibling_female"], [undefined, undefined]],
    ["one spouse", ["spouse_female", "custom"], [undefined, undefined]],
  ])("%s", (_case, codes, messages) => {
    const people = codes.map((relationCode) => person({ relationCode }));
    expect(people.map((_, index) => relationConflict(people, index))).toEqual(messages);
    expect(hasRelationConflict(people)).toBe(messages.some((message) => message !== undefined));
  });
});
