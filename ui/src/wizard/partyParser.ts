// Reads parties (a role and a person) out of the text that the office
// software gives out: role lines "Rolle(n): …", salutation lines "Herr …" or
// "Frau …" with titles and names, one or two address lines and a birth-date
// line. Nothing here fails: what cannot be read stays empty.
//
// Every comparison ignores letter case with Unicode case folding ("u" flag),
// so "ÖSTERREICH" matches "Österreich"; "\s" covers the no-break space and the
// other Unicode spaces.
import { countryNamed, isAustria } from "./countries";
import { emptyPerson, type Person } from "./persons";

export const DEFAULT_TEXT_PROFILE = "kanzleiRoles";

export interface ParsedParty {
  role: string;
  person: Person;
  rawText: string;
}

export interface ParsedAddress {
  street: string;
  city: string;
  country: string;
}

const HTML_LINE_BREAK = /<br\s*\/?>/giu;
// Word processors end lines with these too (line and paragraph separator).
const LINE_SEPARATORS = /[\u2028\u2029]/gu;
const BULLETS = /[\u2022\u00B7]/gu;
const ROLE_MARKER = "rolle\\(n\\):";
const ROLE_LINE = new RegExp(`^[ \\t]*${ROLE_MARKER}(.*)$`, "iu");
const ROLE_LINE_TRIMMED = new RegExp(`^${ROLE_MARKER}\\s*`, "iu");
const WHITE_SPACE_BEFORE_MARKER = new RegExp(`\\s*(${ROLE_MARKER})`, "giu");
const SALUTATION = /^(herr|frau)\s/iu;
const SALUTATION_WORD = /^(herr|frau)\s+/iu;
// Academic titles before the name, with the feminine forms in use in Austria
// ("Mag.a", "Dr.in", "DIin") and the addition "(FH)", also as a word of its own.
const TITLE =
  /^(Dr\.?|Dr\.in|DDr\.?|DDr\.in|Mag\.?|Mag\.[aª]|MMag\.?|MMag\.[aª]|DI|DIin|Ing\.?|Ing\.in|Dipl\.-Ing\.?|Dipl\.-Ing\.in|Univ\.-Prof\.?|Univ\.-Prof\.in)(\s?\(FH\))?$/iu;
const DEGREE_ADDITION = /^\(FH\)$/iu;
// Degrees written after the name and a comma ("Florian Huber-Lechner, BSc"):
// bachelor, master and doctoral degrees as Austrian forms write them. A
// bracketed addition right behind one belongs to it ("MSc (WU)").
const POST_NOMINAL_TITLE = new RegExp(
  "^(" +
    [
      "BA", "B\\.A\\.", "BSc", "B\\.Sc\\.", "BEd", "BEng", "BBA",
      "Bakk\\.(?:[a-z]+\\.)*", "Bakk\\.a",
      "MA", "M\\.A\\.", "MSc", "M\\.Sc\\.", "MEd", "MEng", "MBA", "EMBA", "MAS", "MPA", "MPH", "MBL", "MIM", "MPhil", "MFA", "MArch",
      "LL\\.M\\.", "LLM", "LL\\.B\\.", "LLB",
      "PhD", "Ph\\.D\\.", "DBA",
    ].join("|") +
    ")$",
  "iu",
);
const BIRTH_DATE = /geboren am\s+([0-9]{1,2}\.[0-9]{1,2}\.[0-9]{4})/iu;
const BIRTH_PHRASE = /geboren am/iu;
const BRACKETED = /\s*\(([^()]*)\)\s*/gu;
const COUNTRY = "Österreich";

// Lines that begin with one of these words are dropped before reading.
const DROPPED_LINE_PREFIXES = [
  "Partei bearbeiten",
  "Insolvenzmonitor",
  "Namesabfrage",
  "Namensabfrage",
  "Ausweisdaten",
  "SVNr",
  "verstorben",
  "St.Nr",
];
// A line that contains one of these words ends the address lines.
const STOP_WORDS = ["SVNr", "Ausweisdaten", "verstorben", "Partei bearbeiten", "Insolvenzmonitor", "Namensabfrage"];

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

const DROPPED_LINE = new RegExp(`^(${DROPPED_LINE_PREFIXES.map(escapeRegExp).join("|")})`, "iu");
const STOP_LINE = new RegExp(STOP_WORDS.map(escapeRegExp).join("|"), "iu");

function replaceLineBreaks(text: string): string {
  return text.replace(HTML_LINE_BREAK, "\n").replace(LINE_SEPARATORS, "\n");
}

function deleteBullets(text: string): string {
  return text.replace(BULLETS, "");
}

function isSalutationLine(trimmedLine: string): boolean {
  return SALUTATION.test(trimmedLine);
}

function nonEmptyTrimmedLines(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

// Day and month padded to two digits: "1.2.1950" gives "1950-02-01".
export function displayToIsoDate(text: string): string {
  const match = /^([0-9]{1,2})\.([0-9]{1,2})\.([0-9]{4})$/.exec(text.trim());
  if (!match) return "";
  return `${match[3]}-${match[2].padStart(2, "0")}-${match[1].padStart(2, "0")}`;
}

function collapseWhiteSpace(text: string): string {
  return text.replace(/\s+/gu, " ");
}

// A country in brackets, removed with the white space around it: the office
// software writes "(Österreich)" behind the place.
function removeCountriesInBrackets(text: string, found: (country: string) => void): string {
  return text.replace(BRACKETED, (whole: string, inner: string) => {
    const country = countryNamed(inner);
    if (country === null) return whole;
    found(country);
    return "";
  });
}

export function parseAddressLines(lines: readonly string[]): ParsedAddress {
  let named: string | null = null;
  const note = (country: string) => {
    named ??= country;
  };
  const joined = removeCountriesInBrackets(collapseWhiteSpace(lines.join(", ")), note)
    .replace(/\s*,\s*/gu, ", ")
    .trim();
  // Otherwise the part after the last comma may name the country.
  if (named === null) named = countryNamed(joined.slice(joined.lastIndexOf(",") + 1));
  const country: string = named ?? COUNTRY;
  // Abroad a postcode may have five digits (Germany, Italy and others).
  const postcodeDigits = isAustria(country) ? "[0-9]{4}" : "[0-9]{4,5}";

  // A postcode: four digits with no letter, digit or underscore in front and
  // white space behind; the place runs from there to the next comma.
  const postcode = new RegExp(`(?:^|[^\\p{L}0-9_])${postcodeDigits}\\s+([^,]*)`, "u").exec(joined);
  const city = postcode ? postcode[1].trim() : "";

  let street = "";
  if (lines.length > 0) {
    street = collapseWhiteSpace(removeCountriesInBrackets(lines[0], () => undefined)).trim();
    const cuts = [
      new RegExp(`,?\\s+${postcodeDigits}(?![\\p{L}0-9_])`, "u").exec(street)?.index,
      /,\s*österreich(?![\p{L}0-9_])/iu.exec(street)?.index,
      countryAfterComma(street),
    ].filter((index): index is number => index !== undefined);
    if (cuts.length > 0) street = street.slice(0, Math.min(...cuts));
    street = street.replace(/,\s*$/u, "").trim();
  }
  return { street, city, country };
}

// Where a comma stands that is followed by nothing but a country's name up to
// the next comma or the end.
function countryAfterComma(text: string): number | undefined {
  let comma = text.indexOf(",");
  while (comma >= 0) {
    const next = text.indexOf(",", comma + 1);
    if (countryNamed(text.slice(comma + 1, next < 0 ? undefined : next)) !== null) return comma;
    comma = next;
  }
  return undefined;
}

// The words of a salutation line behind "Herr" or "Frau", as titles and name
// words in their order. Titles before a name stand anywhere; degrees count
// only behind a comma, so that a name written after the surname without one
// stays a name. Commas separate words and are no part of them.
function splitNameWords(line: string): { titles: string[]; names: string[] } {
  const tokens = line.match(/[^\s,]+|,/gu) ?? [];
  const titles: string[] = [];
  const names: string[] = [];
  let afterComma = false;
  let previous = "";
  for (let index = 0; index < tokens.length; index += 1) {
    const word = tokens[index];
    if (word === ",") {
      afterComma = true;
      previous = word;
      continue;
    }
    if (TITLE.test(word)) {
      titles.push(word);
    } else if (DEGREE_ADDITION.test(word) && TITLE.test(previous)) {
      titles[titles.length - 1] += ` ${word}`;
    } else if (afterComma && POST_NOMINAL_TITLE.test(word)) {
      const addition = bracketedAddition(tokens, index + 1);
      titles.push([word, ...addition].join(" "));
      index += addition.length;
    } else {
      names.push(word);
    }
    previous = word;
  }
  return { titles, names };
}

// The words of a bracket that opens at tokens[start] and closes before the
// next comma; none when there is no such bracket.
function bracketedAddition(tokens: readonly string[], start: number): string[] {
  if (!tokens[start]?.startsWith("(")) return [];
  for (let index = start; index < tokens.length && tokens[index] !== ","; index += 1) {
    if (tokens[index].endsWith(")")) return tokens.slice(start, index + 1);
  }
  return [];
}

// One person out of a block of lines, or none when no line is a salutation.
export function parsePerson(block: string): Person | null {
  const lines = nonEmptyTrimmedLines(replaceLineBreaks(block.replace(/\r/g, ""))).filter(
    (line) => !DROPPED_LINE.test(line),
  );
  const salutationIndex = lines.findIndex(isSalutationLine);
  if (salutationIndex < 0) return null;
  const salutation = lines[salutationIndex];

  const person = emptyPerson(/^herr/iu.test(salutation) ? "männlich" : "weiblich");
  const { titles, names } = splitNameWords(salutation.replace(SALUTATION_WORD, "").trim());
  person.titel = titles.join(" ");
  if (names.length >= 2) {
    person.vorname = names.slice(0, -1).join(" ");
    person.nachname = names[names.length - 1];
  } else if (names.length === 1) {
    person.vorname = names[0];
  }

  const birth = BIRTH_DATE.exec(lines.join(" "));
  person.geburtsdatum = birth ? displayToIsoDate(birth[1]) : "";

  const addressLines: string[] = [];
  for (const line of lines.slice(salutationIndex + 1)) {
    const phrase = BIRTH_PHRASE.exec(line);
    if (phrase) {
      const before = line.slice(0, phrase.index).trim();
      if (before !== "") addressLines.push(before);
      break;
    }
    if (STOP_LINE.test(line)) break;
    addressLines.push(line);
    if (addressLines.length === 2) break;
  }
  const address = parseAddressLines(addressLines);
  person.adresse = address.street;
  person.ort = address.city;
  person.staat = address.country;
  person.rawText = block;
  return person;
}

// One party per salutation line; its role is the nearest role line above it,
// looked for back to the previous salutation line.
export function splitBySalutation(text: string): ParsedParty[] {
  const lines = nonEmptyTrimmedLines(deleteBullets(replaceLineBreaks(text.replace(/\r/g, ""))));
  const salutations = lines.map((line, index) => (isSalutationLine(line) ? index : -1)).filter((index) => index >= 0);
  const parties: ParsedParty[] = [];
  salutations.forEach((start, position) => {
    const end = position + 1 < salutations.length ? salutations[position + 1] : lines.length;
    const searchFrom = position > 0 ? salutations[position - 1] + 1 : 0;
    let role = "";
    for (let index = start - 1; index >= searchFrom; index -= 1) {
      if (ROLE_LINE_TRIMMED.test(lines[index])) {
        role = lines[index].replace(ROLE_LINE_TRIMMED, "").trim();
        break;
      }
    }
    const rawText = lines.slice(start, end).join("\n");
    const person = parsePerson(rawText);
    if (person) parties.push({ role, person, rawText });
  });
  return parties;
}

// The text as one party without a role, or none.
export function parseSingleParty(text: string, _profile: string = DEFAULT_TEXT_PROFILE): ParsedParty | null {
  const cleaned = deleteBullets(replaceLineBreaks(text)).trim();
  const person = parsePerson(cleaned);
  return person ? { role: "", person, rawText: cleaned } : null;
}

function normalisePartyText(text: string): string {
  return deleteBullets(replaceLineBreaks(text.replace(/\r/g, ""))).replace(
    WHITE_SPACE_BEFORE_MARKER,
    (whole: string, marker: string, offset: number) => (offset === 0 && whole.length === marker.length ? whole : `\n${marker}`),
  );
}

// Every party of the text, in its order. The text is split both at its role
// lines and at its salutation lines; the split that finds more parties wins,
// the role split on a tie.
export function parseParties(text: string, profile: string = DEFAULT_TEXT_PROFILE): ParsedParty[] {
  const normalised = normalisePartyText(text);
  const lines = normalised.split("\n");
  const roleLines = lines
    .map((line, index) => ({ index, match: ROLE_LINE.exec(line) }))
    .filter((entry): entry is { index: number; match: RegExpExecArray } => entry.match !== null);

  if (roleLines.length === 0) {
    const single = parseSingleParty(normalised, profile);
    return single ? [single] : [];
  }

  const byRole: ParsedParty[] = [];
  roleLines.forEach((entry, position) => {
    const end = position + 1 < roleLines.length ? roleLines[position + 1].index : lines.length;
    const block = lines.slice(entry.index + 1, end).join("\n").trim();
    const person = parsePerson(block);
    if (person) byRole.push({ role: entry.match[1].trim(), person, rawText: block });
  });

  const bySalutation = splitBySalutation(normalised);
  return bySalutation.length > byRole.length ? bySalutation : byRole;
}
