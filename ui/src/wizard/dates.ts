// The two written forms of a date: the display form TT.MM.JJJJ that the date
// input produces and the ISO form year-month-day in which the party parser
// stores dates.

const ISO_DATE = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/;
const DISPLAY_DATE = /^([0-9]{2})\.([0-9]{2})\.([0-9]{4})$/;

// The masked text of the date input: at most eight digits, with the dots set
// behind day and month. A deletion does not add a dot behind a complete day
// or month, so that a deleted dot stays deleted. A day or month of one digit
// that the user ends with a dot is read as such ("1.2.1950" is 01.02.1950).
export function formatDateMask(text: string, deleting = false): string {
  return maskDateInput(text, text.length, deleting).text;
}

export interface MaskedDate {
  text: string;
  // Where the caret goes in the masked text.
  caret: number;
}

const PART_LENGTHS = [2, 2, 4];

// The mask of a changed input text whose caret stands at caret. Digits only,
// except for a dot that ends a day or month of one digit: that part gets a
// leading zero. Only a dot in front of the caret does so, one that the user
// has just typed or pasted, and never in a deletion: a dot that the mask set
// and that now follows one digit because a digit in front of it was deleted
// or overtyped lets the digits flow on as before.
export function maskDateInput(text: string, caret: number, deleting = false): MaskedDate {
  let digits = "";
  let digitsBeforeCaret = 0;
  let part = 0;
  let inPart = 0;
  for (let index = 0; index < text.length && digits.length < 8; index += 1) {
    const character = text[index];
    if (character >= "0" && character <= "9") {
      digits += character;
      if (index < caret) digitsBeforeCaret += 1;
      inPart += 1;
      if (part < 2 && inPart === PART_LENGTHS[part]) {
        part += 1;
        inPart = 0;
      }
    } else if (character === "." && part < 2 && inPart === 1 && index < caret && !deleting) {
      digits = `${digits.slice(0, -1)}0${digits.slice(-1)}`;
      digitsBeforeCaret += 1;
      part += 1;
      inPart = 0;
    }
  }
  let masked = digits.slice(0, 2);
  if (digits.length > 2 || (digits.length === 2 && !deleting)) masked += ".";
  masked += digits.slice(2, 4);
  if (digits.length > 4 || (digits.length === 4 && !deleting)) masked += ".";
  masked += digits.slice(4);
  return { text: masked, caret: maskedCaretPosition(masked, digitsBeforeCaret, deleting) };
}

// An ISO date becomes the display form of the same date; any other text stays.
export function isoToDisplayDate(text: string): string {
  const match = ISO_DATE.exec(text);
  return match ? `${match[3]}.${match[2]}.${match[1]}` : text;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) {
    const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
    return leap ? 29 : 28;
  }
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

// Whether the text, in either form, is a real date of the calendar.
export function isValidDate(text: string): boolean {
  const match = DISPLAY_DATE.exec(isoToDisplayDate(text));
  if (!match) return false;
  const day = Number(match[1]);
  const month = Number(match[2]);
  const year = Number(match[3]);
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= daysInMonth(year, month);
}

// Where the caret goes after the mask was applied: behind the digit whose
// count equals the digits that stood before the caret (the start for none,
// the end when the masked text has fewer), and on past a dot that typing has
// just brought in.
export function maskedCaretPosition(masked: string, digitsBeforeCaret: number, deleting: boolean): number {
  let position = masked.length;
  if (digitsBeforeCaret === 0) {
    position = 0;
  } else {
    let seen = 0;
    for (let index = 0; index < masked.length; index += 1) {
      if (masked[index] >= "0" && masked[index] <= "9") {
        seen += 1;
        if (seen === digitsBeforeCaret) {
          position = index + 1;
          break;
        }
      }
    }
  }
  if (!deleting && masked[position] === ".") position += 1;
  return position;
}

export type DateProblem = "missing" | "incomplete" | "impossible";

// Why a date, in either form, is no real date: nothing typed, not all of
// TT.MM.JJJJ typed, or a day or month that the calendar does not have.
export function dateProblem(text: string): DateProblem | null {
  if (text.trim() === "") return "missing";
  if (isValidDate(text)) return null;
  return DISPLAY_DATE.test(isoToDisplayDate(text)) ? "impossible" : "incomplete";
}

const DATE_INCOMPLETE = "Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ).";

// What the date field says about an incomplete or impossible date; null for
// a real date and for an empty field.
export function dateProblemText(text: string): string | null {
  switch (dateProblem(text)) {
    case "incomplete":
      return DATE_INCOMPLETE;
    case "impossible":
      return `Den ${isoToDisplayDate(text)} gibt es nicht. Bitte prüfen Sie Tag und Monat.`;
    default:
      return null;
  }
}
