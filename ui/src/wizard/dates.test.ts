import { describe, expect, it } from "vitest";
import { formatDateMask, isoToDisplayDate, isValidDate, maskedCaretPosition } from "./dates";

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
