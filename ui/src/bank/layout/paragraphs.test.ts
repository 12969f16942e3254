import { describe, expect, it } from "vitest";
import { splitAtLineBreaks } from "./lineBreaks";
import { normalizeParagraphs, splitAtDashRuns } from "./normalizeParagraphs";
import type { LayoutParagraph, TextRun, TextStyle } from "./types";
import { toWords } from "./words";

const color: [number, number, number] = [0.12, 0.12, 0.15];
const plain: TextStyle = { bold: false, italic: false, underline: false, family: "serif", size: 12, color };
const bold: TextStyle = { ...plain, bold: true };

function run(text: string, style: TextStyle = plain): TextRun {
  return { style, text };
}

function paragraph(...runs: TextRun[]): LayoutParagraph {
  return { runs, blank: false, leader: false };
}

function texts(paragraphs: LayoutParagraph[]): Array<[string, boolean]> {
  return paragraphs.map((p) => [p.runs.map((r) => r.text).join(""), p.leader]);
}

describe("splitAtDashRuns", () => {
  it.each<[string, string, Array<[string, boolean]>]>([
    ["a word and six hyphens", "Name ------", [["Name", true]]],
    ["two words with three hyphens between", "links --- rechts", [["links", true], ["rechts", false]]],
    ["hyphens with blanks between", "a - - - b", [["a", true], ["b", false]]],
    ["minus signs and hyphen characters", "a\u2212\u2010\u2011\u2012b", [["a", true], ["b", false]]],
    ["a line of hyphens alone", "-----", []],
    ["an em dash alone", " \u2014 ", []],
    ["an em dash in a sentence", "Satz \u2014 Ende", [["Satz", true], ["Ende", false]]],
    ["three en dashes", "a \u2013 \u2013\u2013 b", [["a", true], ["b", false]]],
    ["two en dashes are no run", "a \u2013\u2013 b", [["a \u2013\u2013 b", false]]],
    ["two hyphens are no run", "a -- b", [["a -- b", false]]],
    ["hyphens and en dashes do not combine", "a -\u2013- b", [["a -\u2013- b", false]]],
    ["several runs", "a --- b \u2014 c ---", [["a", true], ["b", true], ["c", true]]],
    ["no-break spaces belong to the run", "a\u00a0---\u00a0b", [["a", true], ["b", false]]],
  ])("%s", (_name, text, expected) => {
    expect(texts(splitAtDashRuns([paragraph(run(text))]))).toEqual(expected);
  });

  it("keeps each character's style and passes blank paragraphs unchanged", () => {
    const blank: LayoutParagraph = { runs: [run("x --- y")], blank: true, leader: false };
    const result = splitAtDashRuns([paragraph(run("Fe", bold), run("tt ---- Re"), run("st", bold)), blank]);
    expect(result).toEqual([
      { runs: [run("Fe", bold), run("tt")], blank: false, leader: true },
      { runs: [run("Re"), run("st", bold)], blank: false, leader: false },
      blank,
    ]);
  });
});

describe("normalizeParagraphs", () => {
  const blank = { runs: [], blank: true, leader: false };

  it.each<[string, string]>([
    ["two hyphens", "--"],
    ["hyphens and full stops taking turns", "-.-.-."],
    ["underscores around one hyphen", "__-__"],
    ["en dashes and blanks", "\u2013 \u2013"],
    ["only white space and zero-width characters", " \u200b\ufeff\u00a0"],
  ])("%s make a blank paragraph", (_name, text) => {
    expect(normalizeParagraphs([paragraph(run("Text")), paragraph(run(text))])).toEqual([
      paragraph(run("Text")),
      blank,
    ]);
  });

  it.each([["full stops"], ["..."], ["__"]])("keeps %s without a dash", (text) => {
    expect(texts(normalizeParagraphs([paragraph(run(text))]))).toEqual([[text, false]]);
  });

  it("drops leading blanks, merges blanks in a row, keeps a trailing blank", () => {
    const result = normalizeParagraphs([
      { runs: [], blank: true, leader: false },
      paragraph(run("  ")),
      paragraph(run("eins")),
      { runs: [], blank: true, leader: false },
      paragraph(run("--")),
      { runs: [], blank: true, leader: false },
      paragraph(run("zwei")),
      { runs: [], blank: true, leader: false },
    ]);
    expect(result).toEqual([paragraph(run("eins")), blank, paragraph(run("zwei")), blank]);
  });

  it("trims the first and last run and drops runs that became empty", () => {
    expect(normalizeParagraphs([paragraph(run("  ", bold), run(" a "), run("b  ", bold))])).toEqual([
      paragraph(run(" a "), run("b", bold)),
    ]);
  });

  it("keeps the text of a paragraph that was marked blank while holding text", () => {
    expect(normalizeParagraphs([{ runs: [run("Text")], blank: true, leader: false }])).toEqual([paragraph(run("Text"))]);
  });
});

describe("toWords", () => {
  it("splits at white space, keeps style changes as flush words and measures each word", () => {
    const words = toWords(paragraph(run("Ein "), run("F", bold), run("ett  Wort")));
    expect(words.map((w) => [w.text, w.spaceBefore, w.spaceWidth, w.style.bold])).toEqual([
      ["Ein", false, 0, false],
      ["F", true, 3, true],
      ["ett", false, 0, false],
      ["Wort", true, 3, false],
    ]);
    expect(words.map((w) => w.width)).toEqual([
      ((611 + 278 + 500) * 12) / 1000,
      (611 * 12) / 1000,
      ((444 + 278 + 278) * 12) / 1000,
      ((944 + 500 + 333 + 278) * 12) / 1000,
    ]);
  });

  it("takes the space width from the run of the last white space and never before the first word", () => {
    const big: TextStyle = { ...bold, size: 24 };
    const words = toWords(paragraph(run(" a"), run(" ", big), run("b")));
    expect(words.map((w) => [w.text, w.spaceBefore, w.spaceWidth])).toEqual([
      ["a", false, 0],
      ["b", true, (250 * 24) / 1000],
    ]);
  });
});

describe("line breaks inside a paragraph", () => {
  it.each<[string, TextRun[], string[][]]>([
    ["an address block of three lines", [run("Max Mustermann\nMusterstraße 1\n1010 Wien")], [["Max Mustermann"], ["Musterstraße 1"], ["1010 Wien"]]],
    ["a break between two runs keeps both styles", [run("Fett\n", bold), run("Normal")], [["Fett"], ["Normal"]]],
    ["two breaks in a row leave an empty line", [run("a\n\nb")], [["a"], [], ["b"]]],
    ["text without a break is one line", [run("a b"), run("c", bold)], [["a b", "c"]]],
  ])("%s", (_name, runs, expected) => {
    expect(splitAtLineBreaks(runs).map((line) => line.map((r) => r.text))).toEqual(expected);
  });

  it("are trimmed at the ends of a paragraph and make an empty one blank", () => {
    expect(normalizeParagraphs([paragraph(run("\nText\n")), paragraph(run("\n\n"))])).toEqual([
      paragraph(run("Text")),
      { runs: [], blank: true, leader: false },
    ]);
  });

  it("belong to a dash run next to them", () => {
    expect(texts(splitAtDashRuns([paragraph(run("Name\n------\nDatum"))]))).toEqual([
      ["Name", true],
      ["Datum", false],
    ]);
  });
});
