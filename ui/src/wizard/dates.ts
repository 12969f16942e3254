// The two written forms of a date: the display form TT.MM.JJJJ that the date
// input produces and the ISO form year-month-day in which the party parser
// stores dates.

const ISO_DATE = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/;
const DISPLAY_DATE = /^([0-9]{2})\.([0-9]{2})\.([0-9]{4})$/;

// The masked text of the date input: at most eight digits, with the dots set
// behind day and month. A deletion does not add a dot behind a complete day
// or month, so that a deleted dot stays deleted.
export function formatDateMask(text: string, deleting = false): string {
  const digits = text.replace(/[^0-9]/g, "").slice(0, 8);
  let masked = digits.slice(0, 2);
  if (digits.length > 2 || (digits.length === 2 && !deleting)) masked += ".";
  masked += digits.slice(2, 4);
  if (digits.length > 4 || (digits.length === 4 && !deleting)) masked += ".";
  masked += digits.slice(4);
  return masked;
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

export function countDigits(text: string): number {
  return text.replace(/[^0-9]/g, "").length;
}
