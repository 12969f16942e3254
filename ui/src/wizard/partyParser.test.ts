import { describe, expect, it } from "vitest";
import { applyParsedParties, NO_PARTIES_STATUS } from "./applyParsedParties";
import { displayToIsoDate, parseAddressLines, parseParties, parsePerson, parseSingleParty, splitBySalutation } from "./partyParser";
import { emptyAuthorizedPerson } from "./persons";
import { initialDocumentForm } from "./wizardForm";

// An export of the office software: the principal with her role line, then one
// role line for two authorised persons, with the lines that are dropped.
const OFFICE_EXPORT = [
  "Rolle(n): Vollmachtgeberin",
  "Frau Mag. Maria Huber",
  "Hauptstraße 5/2",
  "4600 Wels (Österreich)",
  "geboren am 3.4.1950",
  "SVNr 1234 030450",
  "Partei bearbeiten",
  "Rolle(n): Bevollmächtigte",
  "Herr Dr. Thomas Huber",
  "Ringstraße 10, 4020 Linz, Österreich",
  "geboren am 12.11.1980",
  "Insolvenzmonitor",
  "Herr Josef Huber",
  "Ringstraße 12",
  "4020 Linz",
  "geboren am 01.01.1948",
].join("\n");

function summary(parties: ReturnType<typeof parseParties>) {
  return parties.map(({ role, person }) => ({
    role,
    geschlecht: person.geschlecht,
    titel: person.titel,
    vorname: person.vorname,
    nachname: person.nachname,
    geburtsdatum: person.geburtsdatum,
    adresse: person.adresse,
    ort: person.ort,
    staat: person.staat,
  }));
}

const EXPECTED_EXPORT = [
  {
    role: "Vollmachtgeberin",
    geschlecht: "weiblich",
    titel: "Mag.",
    vorname: "Maria",
    nachname: "Huber",
    geburtsdatum: "1950-04-03",
    adresse: "Hauptstraße 5/2",
    ort: "Wels",
    staat: "Österreich",
  },
  {
    role: "Bevollmächtigte",
    geschlecht: "männlich",
    titel: "Dr.",
    vorname: "Thomas",
    nachname: "Huber",
    geburtsdatum: "1980-11-12",
    adresse: "Ringstraße 10",
    ort: "Linz",
    staat: "Österreich",
  },
  {
    role: "",
    geschlecht: "männlich",
    titel: "",
    vorname: "Josef",
    nachname: "Huber",
    geburtsdatum: "1948-01-01",
    adresse: "Ringstraße 12",
    ort: "Linz",
    staat: "Österreich",
  },
];

describe("parseParties", () => {
  it("splits the office export at its salutations when that finds more parties than the role lines", () => {
    const parties = parseParties(OFFICE_EXPORT, "kanzleiRoles");
    expect(summary(parties)).toEqual(EXPECTED_EXPORT);
    expect(parties[1].rawText).toBe(
      "Herr Dr. Thomas Huber\nRingstraße 10, 4020 Linz, Österreich\ngeboren am 12.11.1980\nInsolvenzmonitor",
    );
    expect(parties[1].person.rawText).toBe(parties[1].rawText);
  });

  it("reads the same from CRLF line ends, tabs, no-break spaces, a byte-order mark, bullets and HTML line breaks", () => {
    const messy =
      "\uFEFF" +
      OFFICE_EXPORT.replace(/\n/g, "\r\n")
        .replace("Rolle(n): Vollmachtgeberin", "\t Rolle(n):\tVollmachtgeberin  ")
        .replace("Frau Mag. Maria Huber", "• Frau\u00A0Mag.\u00A0Maria  Huber")
        .replace("Hauptstraße 5/2\r\n", "Hauptstraße\u00A05/2<BR />")
        .replace("geboren am 12.11.1980", "\u00B7 geboren am\u00A012.11.1980")
        .replace("Herr Josef Huber", "\tHerr\u2007Josef\tHuber\u00A0");
    expect(summary(parseParties(messy))).toEqual(EXPECTED_EXPORT);
  });

  it("starts a new line at a role marker in the middle of a line", () => {
    const text = "Herr Anton Berger Rolle(n): Vollmachtgeber\nFrau Eva Berger\nGasse 1\n1010 Wien\ngeboren am 2.3.1961";
    const parties = parseParties(text);
    expect(parties.map((party) => [party.role, party.person.vorname, party.person.nachname])).toEqual([
      ["", "Anton", "Berger"],
      ["Vollmachtgeber", "Eva", "Berger"],
    ]);
  });

  it.each([
    ["empty text", ""],
    ["white space only", " \r\n\t\u00A0"],
    ["text without a salutation", "Rolle(n): Vollmachtgeber\nMusterbank AG\n1010 Wien"],
    ["Herrn is no salutation", "Herrn Anton Berger\nGasse 1"],
    ["the bare word is no salutation", "Herr\nAnton Berger"],
  ])("%s yields no party", (_case, text) => {
    expect(parseParties(text)).toEqual([]);
  });

  it("reads a text without role marker as one block: only the first salutation yields a party", () => {
    const text = "Herr Anton Berger\nFrau Eva Berger\ngeboren am 1.1.1960\nGasse 1\n1010 Wien";
    const parties = parseParties(text);
    expect(summary(parties)).toEqual([
      {
        role: "",
        geschlecht: "männlich",
        titel: "",
        vorname: "Anton",
        nachname: "Berger",
        geburtsdatum: "1960-01-01",
        adresse: "Frau Eva Berger",
        ort: "",
        staat: "Österreich",
      },
    ]);
    expect(parties[0].rawText).toBe(text);
  });

  it("skips a role block without salutation, and keeps the roles when both splits count the same", () => {
    const text = [
      "Rolle(n): Vollmachtgeber",
      "Herr Anton Berger",
      "Gasse 1",
      "Rolle(n): Bank",
      "Musterbank AG",
      "Rolle(n): Ersatzbevollmächtigte",
      "Frau Eva Berger",
    ].join("\n");
    expect(parseParties(text).map((party) => [party.role, party.person.vorname])).toEqual([
      ["Vollmachtgeber", "Anton"],
      ["Ersatzbevollmächtigte", "Eva"],
    ]);
  });

  it("takes a role line below a person as the role of the person below it", () => {
    const text = [
      "Herr Anton Berger",
      "Gasse 1",
      "1010 Wien",
      "geboren am 1.1.1950",
      "Rolle(n): Vollmachtgeber",
      "Frau Eva Berger",
      "Gasse 2",
      "Rolle(n): Bevollmächtigte",
    ].join("\n");
    const parties = parseParties(text);
    expect(parties.map((party) => [party.role, party.person.vorname, party.person.adresse, party.person.ort])).toEqual([
      ["", "Anton", "Gasse 1", "Wien"],
      // The trailing role line is the second address line of the person above it.
      ["Vollmachtgeber", "Eva", "Gasse 2", ""],
    ]);
  });

  it.each([
    ["a line separator at the end of each role line", "\u2028\n", "\n"],
    ["a paragraph separator at the end of each role line", "\u2029\n", "\n"],
    ["line separators between all lines", "\u2028", "\u2028"],
    ["paragraph separators between all lines", "\u2029", "\u2029"],
  ])("reads role lines that end in %s", (_case, afterRole, betweenLines) => {
    const text = [
      ["Rolle(n): Vollmachtgeber", afterRole],
      ["Herr Karl Berger", betweenLines, "Gasse 1", betweenLines, "1010 Wien", betweenLines, "geboren am 1.1.1950", betweenLines],
      ["Rolle(n): Bevollmächtigte", afterRole],
      ["Frau Eva Berger", betweenLines, "Gasse 1", betweenLines, "1010 Wien", betweenLines, "geboren am 2.2.1952"],
    ]
      .flat()
      .join("");
    expect(summary(parseParties(text)).map(({ role, vorname, adresse, ort, geburtsdatum }) => [role, vorname, adresse, ort, geburtsdatum])).toEqual([
      ["Vollmachtgeber", "Karl", "Gasse 1", "Wien", "1950-01-01"],
      ["Bevollmächtigte", "Eva", "Gasse 1", "Wien", "1952-02-02"],
    ]);
  });

  it("gives a person whose address names another country that country", () => {
    const text = "Rolle(n): Vollmachtgeberin\nFrau Dr.in Eva Berger\nBahnhofstrasse 1\n8002 Zürich, Schweiz\ngeboren am 2.2.1952";
    expect(summary(parseParties(text))).toEqual([
      {
        role: "Vollmachtgeberin",
        geschlecht: "weiblich",
        titel: "Dr.in",
        vorname: "Eva",
        nachname: "Berger",
        geburtsdatum: "1952-02-02",
        adresse: "Bahnhofstrasse 1",
        ort: "Zürich",
        staat: "Schweiz",
      },
    ]);
  });

  it("does not find a person whose salutation stands inside a role line", () => {
    const text = "Rolle(n): Vollmachtgeber Herr Franz Maier\nRolle(n): Bevollmächtigte\nFrau Anna Maier";
    expect(parseParties(text).map((party) => [party.role, party.person.vorname])).toEqual([["Bevollmächtigte", "Anna"]]);
  });
});

describe("parsePerson", () => {
  it.each([
    ["titles anywhere are taken out", "Herr Mag. Dr. Franz Josef Maier", "männlich", "Mag. Dr.", "Franz Josef", "Maier"],
    ["a title behind the surname", "Frau Anna Maier MMag.", "weiblich", "MMag.", "Anna", "Maier"],
    ["titles in any letter case", "HERR dr ING. di Karl Bauer", "männlich", "dr ING. di", "Karl", "Bauer"],
    ["Prof. and degrees behind the name stay name words", "Herr Prof. Karl Bauer BSc", "männlich", "", "Prof. Karl Bauer", "BSc"],
    ["a feminine title before another, in their order", "Frau Mag.a Dr. Andrea Lang", "weiblich", "Mag.a Dr.", "Andrea", "Lang"],
    ["Dr.in and Univ.-Prof.in", "Frau Univ.-Prof.in Dr.in Ida Berger", "weiblich", "Univ.-Prof.in Dr.in", "Ida", "Berger"],
    ["Univ.-Prof. and DDr.", "Herr Univ.-Prof. DDr. Max Weber", "männlich", "Univ.-Prof. DDr.", "Max", "Weber"],
    ["Dipl.-Ing. in any letter case", "HERR DIPL.-ING. Karl Bauer", "männlich", "DIPL.-ING.", "Karl", "Bauer"],
    ["MMag.a, DIin, Ing.in and Dipl.-Ing.in", "Frau MMag.a DIin Ing.in Dipl.-Ing.in Lena Fuchs", "weiblich", "MMag.a DIin Ing.in Dipl.-Ing.in", "Lena", "Fuchs"],
    ["(FH) as a word of its own belongs to the title before it", "Herr Mag. (FH) Tom Wolf", "männlich", "Mag. (FH)", "Tom", "Wolf"],
    ["(FH) written onto the title", "Frau Mag.(FH) Pia Roth", "weiblich", "Mag.(FH)", "Pia", "Roth"],
    ["(FH) after a name stays a name word", "Herr Tom (FH) Wolf", "männlich", "", "Tom (FH)", "Wolf"],
    ["a first name Di is a title", "Frau Di Huber", "weiblich", "Di", "Huber", ""],
    ["one name word is the first name", "Frau Huber", "weiblich", "", "Huber", ""],
    ["a salutation in small letters", "frau eva öller", "weiblich", "", "eva", "öller"],
  ])("%s", (_case, line, geschlecht, titel, vorname, nachname) => {
    const person = parsePerson(line);
    expect(person && [person.geschlecht, person.titel, person.vorname, person.nachname]).toEqual([
      geschlecht,
      titel,
      vorname,
      nachname,
    ]);
  });

  // Names as Austrian forms and the office software write them, with the
  // degrees after the name and a comma.
  it.each([
    ["Herr Mag. Dr. Florian Huber-Lechner, BSc", "Mag. Dr. BSc", "Florian", "Huber-Lechner"],
    ["Frau Dr.in Sabine Gruber, MSc", "Dr.in MSc", "Sabine", "Gruber"],
    ["Herr Ing. Thomas Wallner, MBA", "Ing. MBA", "Thomas", "Wallner"],
    ["Frau Mag.a Julia Steiner, LL.M.", "Mag.a LL.M.", "Julia", "Steiner"],
    ["Herr Stefan Moser, LL.B.", "LL.B.", "Stefan", "Moser"],
    ["Frau Lisa Maria Pichler, BA MA", "BA MA", "Lisa Maria", "Pichler"],
    ["Frau Katharina Bauer, BSc, MSc", "BSc MSc", "Katharina", "Bauer"],
    ["Herr DI Andreas Huber, MAS", "DI MAS", "Andreas", "Huber"],
    ["Herr Michael Leitner, PhD", "PhD", "Michael", "Leitner"],
    ["Herr Johann Kern, Bakk.", "Bakk.", "Johann", "Kern"],
    ["Herr Johann Kern, Bakk.techn.", "Bakk.techn.", "Johann", "Kern"],
    ["Frau Sandra Wolf, MEd", "MEd", "Sandra", "Wolf"],
    ["Herr Mag. Peter Lang, MSc (WU)", "Mag. MSc (WU)", "Peter", "Lang"],
    ["Frau Anna Fuchs, MBA (TU Wien)", "MBA (TU Wien)", "Anna", "Fuchs"],
    ["Frau Eva Huber, BA (FH)", "BA (FH)", "Eva", "Huber"],
    ["Herr Dr. Georg Berger, LL.M. (WU), MBA", "Dr. LL.M. (WU) MBA", "Georg", "Berger"],
    // Typed by hand: no blank behind the comma, one before it, capitals.
    ["Frau Eva Huber,BSc", "BSc", "Eva", "Huber"],
    ["Herr Franz Maier , MA", "MA", "Franz", "Maier"],
    ["HERR FRANZ MAIER, BSC, MBA", "BSC MBA", "FRANZ", "MAIER"],
    // No name keeps a comma.
    ["Herr Karl Berger,", "", "Karl", "Berger"],
    ["Frau Eva, Maria Huber", "", "Eva Maria", "Huber"],
  ])("%s", (line, titel, vorname, nachname) => {
    const person = parsePerson(line);
    expect(person && [person.titel, person.vorname, person.nachname]).toEqual([titel, vorname, nachname]);
  });

  it("reads the birth date also from the salutation line, where it becomes part of the name", () => {
    const person = parsePerson("Herr Karl Berger geboren am 5.6.1970\nGasse 1\n1010 Wien");
    expect(person && [person.vorname, person.nachname, person.geburtsdatum, person.adresse, person.ort]).toEqual([
      "Karl Berger geboren am",
      "5.6.1970",
      "1970-06-05",
      "Gasse 1",
      "Wien",
    ]);
  });

  it.each([
    ["geboren am 1.2.1950", "1950-02-01"],
    ["GEBOREN AM 31.02.1950", "1950-02-31"],
    ["geboren am: 1.2.1950", ""],
    ["geboren am 1.2.50", ""],
    ["geb. 1.2.1950", ""],
  ])("%s gives %j", (line, date) => {
    expect(parsePerson(`Frau Eva Berger\n${line}`)?.geburtsdatum).toBe(date);
  });

  it("does not see dropped lines at all and stops the address at a stop line", () => {
    const block = [
      "Partei bearbeiten Herr Falsch Name",
      "Frau Eva Berger",
      "St.Nr 12 geboren am 1.1.1911",
      "Gasse 1 (Österreich)",
      "Vermerk: SVNr folgt",
      "1010 Wien",
      "geboren am 2.2.1952",
    ].join("\n");
    const person = parsePerson(block);
    expect(person && [person.geschlecht, person.vorname, person.geburtsdatum, person.adresse, person.ort]).toEqual([
      "weiblich",
      "Eva",
      "1952-02-02",
      "Gasse 1",
      "",
    ]);
    expect(person?.rawText).toBe(block);
  });

  it("takes the part in front of the birth phrase as an address line", () => {
    const person = parsePerson("Herr Karl Bauer\nGasse 3, 4600 Wels geboren am 1.1.1940");
    expect(person && [person.adresse, person.ort, person.geburtsdatum]).toEqual(["Gasse 3", "Wels", "1940-01-01"]);
  });

  it("yields no person without a salutation line", () => {
    expect(parsePerson("Musterbank AG\n1010 Wien")).toBeNull();
  });
});

describe("parseAddressLines", () => {
  it.each([
    [["Hauptstraße 5, 1200 Wien, Österreich"], "Hauptstraße 5", "Wien"],
    [["Hauptstraße 5", "1200 Wien"], "Hauptstraße 5", "Wien"],
    [["Hauptstraße 5/2", "1200 Wien (Österreich)"], "Hauptstraße 5/2", "Wien"],
    [["Hauptstraße 5, Österreich"], "Hauptstraße 5", ""],
    [["1200 Wien"], "1200 Wien", "Wien"],
    [["Hauptstraße 5, A-1200 Wien"], "Hauptstraße 5, A-1200 Wien", "Wien"],
    [["Hauptstraße 5, 1200, Wien"], "Hauptstraße 5", ""],
    [[], "", ""],
    [["Hauptstraße 5 (ÖSTERREICH)", "1200 Wien"], "Hauptstraße 5", "Wien"],
    [["Hauptstraße 5, ÖSTERREICH"], "Hauptstraße 5", ""],
    [["Hauptstraße\u00A0 5 ,", "1200\u00A0Wien ,Österreich"], "Hauptstraße 5", "Wien"],
    [["Gasse 3", "A1200 Wien"], "Gasse 3", ""],
    [["Gasse 3", "Ü1200 Wien"], "Gasse 3", ""],
    [["Gasse 3", "1200Wien"], "Gasse 3", ""],
    [["Gasse 3, 12000 Wien"], "Gasse 3, 12000 Wien", ""],
    [["Schweizer Straße 4", "6900 Bregenz"], "Schweizer Straße 4", "Bregenz"],
  ])("%j gives street %j and city %j", (lines, street, city) => {
    expect(parseAddressLines(lines)).toEqual({ street, city, country: "Österreich" });
  });

  it.each([
    [["Bahnhofstrasse 1", "8002 Zürich, Schweiz"], "Bahnhofstrasse 1", "Zürich", "Schweiz"],
    [["Marienplatz 1, 80331 München, Deutschland"], "Marienplatz 1", "München", "Deutschland"],
    [["Gasse 3", "80331 München, DEUTSCHLAND"], "Gasse 3", "München", "Deutschland"],
    [["Via Roma 5", "39100 Bozen (Italien)"], "Via Roma 5", "Bozen", "Italien"],
    [["Main Street 1", "10001 New York, USA"], "Main Street 1", "New York", "USA"],
    [["Städtle 3", "9490 Vaduz, Liechtenstein"], "Städtle 3", "Vaduz", "Liechtenstein"],
    [["Marienplatz 1, Deutschland"], "Marienplatz 1", "", "Deutschland"],
    [["Hauptstraße 5, 1200 Wien, Österreich"], "Hauptstraße 5", "Wien", "Österreich"],
  ])("%j names its country: street %j, city %j, country %j", (lines, street, city, country) => {
    expect(parseAddressLines(lines)).toEqual({ street, city, country });
  });
});

describe("displayToIsoDate", () => {
  it.each([
    ["1.2.1950", "1950-02-01"],
    ["01.12.1950", "1950-12-01"],
    ["1.2.50", ""],
    ["1950-02-01", ""],
    ["", ""],
  ])("%s gives %j", (text, iso) => {
    expect(displayToIsoDate(text)).toBe(iso);
  });
});

describe("splitBySalutation and parseSingleParty", () => {
  it("gives each salutation its block and the nearest role above it", () => {
    const parties = splitBySalutation("Rolle(n): Übergeber\nHerr A Berger\nRolle(n): Alt\nRolle(n): Neu\nFrau B Berger\nFrau C Berger");
    expect(parties.map((party) => [party.role, party.rawText])).toEqual([
      ["Übergeber", "Herr A Berger\nRolle(n): Alt\nRolle(n): Neu"],
      ["Neu", "Frau B Berger"],
      ["", "Frau C Berger"],
    ]);
  });

  it("reads one party without a role from cleaned text", () => {
    const party = parseSingleParty("  • Frau Eva Berger<br>Gasse 1<br/>1010 Wien  ");
    expect(party && [party.role, party.rawText, party.person.adresse, party.person.ort]).toEqual([
      "",
      "Frau Eva Berger\nGasse 1\n1010 Wien",
      "Gasse 1",
      "Wien",
    ]);
    expect(parseSingleParty("Gasse 1\n1010 Wien")).toBeNull();
  });
});

describe("applyParsedParties", () => {
  it("makes the giver the principal and the others authorised persons with guessed relations in order", () => {
    const form = { ...initialDocumentForm(), sourceText: OFFICE_EXPORT };
    const outcome = applyParsedParties(form, "kanzleiRoles");
    if (outcome.kind !== "parsed") throw new Error("no parties");
    expect(outcome.form.principal.vorname).toBe("Maria");
    expect(outcome.form.principal.rawText).toContain("Frau Mag. Maria Huber");
    expect(
      outcome.form.authorizedPeople.map((person) => [person.vorname, person.rolle, person.relationCode, person.priority]),
    ).toEqual([
      ["Josef", "Bevollmächtigte Person", "spouse_male", null],
      ["Thomas", "Bevollmächtigte Person", "child_male", null],
    ]);
    expect(outcome.form.sourceText).toBe(OFFICE_EXPORT);
  });

  it("finds the giver anywhere in the list and reads ersatz roles", () => {
    const text = [
      "Rolle(n): ERSATZbevollmächtigte",
      "Frau Eva Berger",
      "Rolle(n): Auftraggeber",
      "Herr Anton Berger",
      "Rolle(n): Bevollmächtigter",
      "Herr Paul Öller",
    ].join("\n");
    const outcome = applyParsedParties({ ...initialDocumentForm(), sourceText: text }, "kanzleiRoles");
    if (outcome.kind !== "parsed") throw new Error("no parties");
    expect(outcome.form.principal.vorname).toBe("Anton");
    expect(outcome.form.authorizedPeople.map((person) => [person.vorname, person.rolle, person.relationCode])).toEqual([
      ["Eva", "Ersatzbevollmächtigte Person", ""],
      ["Paul", "Bevollmächtigte Person", ""],
    ]);
  });

  it("takes the first party as principal when no role names a giver, and keeps the persons when there is no other party", () => {
    const kept = { ...emptyAuthorizedPerson(), vorname: "Bleibt" };
    const form = { ...initialDocumentForm(), sourceText: "Herr Anton Berger\nGasse 1", authorizedPeople: [kept] };
    const outcome = applyParsedParties(form, "kanzleiRoles");
    if (outcome.kind !== "parsed") throw new Error("no parties");
    expect(outcome.form.principal.vorname).toBe("Anton");
    expect(outcome.form.authorizedPeople).toEqual([kept]);
  });

  it("reports that nothing was found and leaves the form as it was", () => {
    const form = { ...initialDocumentForm(), sourceText: "Musterbank AG" };
    expect(applyParsedParties(form, "kanzleiRoles")).toEqual({ kind: "none", status: NO_PARTIES_STATUS });
    expect(NO_PARTIES_STATUS).toBe("Keine Parteien erkannt. Bitte prüfen Sie den eingefügten Text.");
  });
});
