import { describe, expect, it } from "vitest";
import { dateProblem, dateProblemText, formatDateMask, isoToDisplayDate, isValidDate, maskDateInput, maskedCaretPosition } from "./dates";

describe("formatDateMask", () => {
  it("sets the dots while the digits of 12.03.1950 are typed one after the other", () => {
    const shown: string[] = [];
    let text = "";
    for (const digit of "12031950") {
      text = formatDateMask(text + digit);
      shown.push(text);
    }
    expect(shown).toEqual(["1", "12.", "12.0", "12.03.", "12.03.1", "12.03.19", "12.03.195", "12.03.1950"]);
  });

  it.each([
    ["a ninth digit is dropped", "12.03.19501", false, "12.03.1950"],
    ["deleting the dot behind the day adds none", "12", true, "12"],
    ["deleting the dot behind the month adds none", "12.03", true, "12.03"],
    ["a deletion inside the year keeps both dots", "12.03.195", true, "12.03.195"],
    ["a deleted dot with digits behind it comes back", "12.031950", true, "12.03.1950"],
    ["letters disappear", "1a2b.0x3", false, "12.03."],
    ["an ISO date pasted in is read as digits", "1950-02-01", false, "19.50.0201"],
    ["nothing stays nothing", "", false, ""],
    ["only letters give nothing", "abc", false, ""],
  ])("%s", (_case, text, deleting, masked) => {
    expect(formatDateMask(text, deleting)).toBe(masked);
  });
});

describe("a day or month of one digit ended with a dot", () => {
  it("is padded while 1.2.1950 is typed one character after the other", () => {
    const shown: string[] = [];
    let text = "";
    for (const character of "1.2.1950") {
      text = formatDateMask(text + character);
      shown.push(text);
    }
    expect(shown).toEqual(["1", "01.", "01.2", "01.02.", "01.02.1", "01.02.19", "01.02.195", "01.02.1950"]);
  });

  it.each([
    ["1.2.1950", "01.02.1950"],
    ["1.12.1950", "01.12.1950"],
    ["12.3.1950", "12.03.1950"],
    ["1.2.", "01.02."],
    ["9.", "09."],
    ["1..2", "01.2"],
    ["12..3.", "12.03."],
    // The year takes no zero: a dot there is dropped like any other sign.
    ["01.02.195.0", "01.02.1950"],
    // Only the dot pads: digits alone are masked as they always were.
    ["1021950", "10.21.950"],
    ["1-2-1950", "12.19.50"],
  ])("%s shows as %s", (text, masked) => {
    expect(formatDateMask(text)).toBe(masked);
  });

  it("is not padded in a deletion, so that a deleted digit stays deleted", () => {
    // 01.02.1950 with its first digit deleted.
    expect(formatDateMask("1.02.1950", true)).toBe("10.21.950");
  });

  it.each([
    ["a dot typed behind one digit: the caret goes behind the new dot", "1.", 2, { text: "01.", caret: 3 }],
    ["a dot typed behind the month", "01.2.", 5, { text: "01.02.", caret: 6 }],
    ["1.2.1950 pasted: the caret at the end", "1.2.1950", 8, { text: "01.02.1950", caret: 10 }],
    // The day 01 selected and overtyped with 1: the dot behind the caret is the
    // mask's, so the digits flow on, and the next 5 makes 15.02.1950.
    ["a day overtyped with one digit", "1.02.1950", 1, { text: "10.21.950", caret: 1 }],
    ["the 5 typed after it: the caret skips the dot behind the day", "150.21.950", 2, { text: "15.02.1950", caret: 3 }],
    ["a month overtyped with one digit", "01.3.1950", 4, { text: "01.31.950", caret: 4 }],
  ])("%s", (_case, text, caret, masked) => {
    expect(maskDateInput(text, caret)).toEqual(masked);
  });
});

describe("dateProblem and its text", () => {
  it.each([
    ["", "missing", null],
    ["  ", "missing", null],
    ["12.03.", "incomplete", "Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ)."],
    ["12.03.195", "incomplete", "Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ)."],
    ["31.02.1950", "impossible", "Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat."],
    ["29.02.1900", "impossible", "Den 29.02.1900 gibt es nicht. Bitte prüfen Sie Tag und Monat."],
    ["1950-02-31", "impossible", "Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat."],
    ["19.50.0201", "impossible", "Den 19.50.0201 gibt es nicht. Bitte prüfen Sie Tag und Monat."],
    ["01.02.1950", null, null],
    ["2000-02-29", null, null],
  ])("%j: %s", (text, problem, message) => {
    expect(dateProblem(text)).toBe(problem);
    expect(dateProblemText(text)).toBe(message);
  });
});

describe("the caret after the mask", () => {
  it.each([
    ["behind a typed day it skips the new dot", "12.", 2, false, 3],
    ["behind a typed month it skips the new dot", "12.03.", 4, false, 6],
    ["inside the year it stays behind the digit", "12.03.1950", 5, false, 7],
    ["after deleting the dot it stands in front of the dot that came back", "12.03.1950", 4, true, 5],
    ["no digit before the caret puts it at the start", "12.03.", 0, false, 0],
    ["more digits than the text holds put it at the end", "12", 5, true, 2],
  ])("%s", (_case, masked, digits, deleting, position) => {
    expect(maskedCaretPosition(masked, digits, deleting)).toBe(position);
  });
});

describe("isoToDisplayDate", () => {
  it.each([
    ["1950-02-01", "01.02.1950"],
    ["2000-02-29", "29.02.2000"],
    ["01.02.1950", "01.02.1950"],
    ["1950-2-1", "1950-2-1"],
    [" 1950-02-01", " 1950-02-01"],
    ["", ""],
  ])("%s shows as %s", (text, shown) => {
    expect(isoToDisplayDate(text)).toBe(shown);
  });
});

describe("isValidDate", () => {
  it.each([
    ["29.02.2000", true],
    ["2000-02-29", true],
    ["29.02.2004", true],
    ["31.12.1950", true],
    ["01.01.1950", true],
    ["29.02.1900", false],
    ["29.02.1950", false],
    ["31.02.1950", false],
    ["31.04.1950", false],
    ["00.01.1950", false],
    ["01.00.1950", false],
    ["01.13.1950", false],
    ["1.2.1950", false],
    ["12.03.", false],
    ["19.50.0201", false],
    ["01.02.1950 ", false],
    ["1950/02/01", false],
    ["", false],
  ])("%s is %s", (text, valid) => {
    expect(isValidDate(text)).toBe(valid);
  });
});
