import { describe, expect, it } from "vitest";
import { classifyFontFamily, measureTextWidth, pdfFontName } from "./fonts";
import { BOTTOM_LIMIT, round2, SIDE_MARGIN, TEXT_WIDTH, TOP_MARGIN } from "./geometry";
import { STANDARD_FONT_WIDTHS } from "./standardFontWidths";
import { winAnsiCode } from "./winAnsi";

describe("winAnsiCode", () => {
  it.each([
    [0x00, 0x00],
    [0x41, 0x41],
    [0x7f, 0x7f],
    [0xa0, 0xa0],
    [0xe4, 0xe4],
    [0xff, 0xff],
  ])("keeps U+%s at its own code", (codePoint, code) => {
    expect(winAnsiCode(codePoint)).toBe(code);
  });

  it.each([
    [0x20ac, 128], [0x201a, 130], [0x0192, 131], [0x201e, 132], [0x2026, 133], [0x2020, 134],
    [0x2021, 135], [0x02c6, 136], [0x2030, 137], [0x0160, 138], [0x2039, 139], [0x0152, 140],
    [0x017d, 142], [0x2018, 145], [0x2019, 146], [0x201c, 147], [0x201d, 148], [0x2022, 149],
    [0x2013, 150], [0x2014, 151], [0x02dc, 152], [0x2122, 153], [0x0161, 154], [0x203a, 155],
    [0x0153, 156], [0x017e, 158], [0x0178, 159],
  ])("places U+%s at Windows-1252 code %i", (codePoint, code) => {
    expect(winAnsiCode(codePoint)).toBe(code);
  });

  it("has no code for the C1 controls, the five unassigned codes' code points and anything else", () => {
    for (let codePoint = 0x80; codePoint <= 0x9f; codePoint++) expect(winAnsiCode(codePoint)).toBeNull();
    for (const codePoint of [0x81, 0x8d, 0x8f, 0x90, 0x9d, 0x100, 0x0416, 0x2192, 0x2212, 0xfeff, 0x1f600, 0x10ffff]) {
      expect(winAnsiCode(codePoint)).toBeNull();
    }
  });
});

describe("STANDARD_FONT_WIDTHS", () => {
  const FONTS = [
    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique",
  ];

  it("holds 256 widths for each of the twelve fonts, 500 where no glyph is", () => {
    expect(Object.keys(STANDARD_FONT_WIDTHS).sort()).toEqual([...FONTS].sort());
    for (const font of FONTS) {
      const row = STANDARD_FONT_WIDTHS[font];
      expect(row).toHaveLength(256);
      for (const code of [0, 9, 31, 127, 129, 141, 143, 144, 157]) expect(row[code]).toBe(500);
    }
  });

  it.each([
    ["Times-Roman", 32, 250], ["Times-Roman", 65, 722], ["Times-Roman", 97, 444], ["Times-Roman", 0xe4, 444],
    ["Times-Roman", 0xdf, 500], ["Times-Roman", 45, 333], ["Times-Roman", 151, 1000], ["Times-Roman", 160, 250],
    ["Times-Roman", 173, 333], ["Times-Bold", 97, 500], ["Times-Bold", 0xdf, 556], ["Helvetica", 32, 278],
    ["Helvetica", 65, 667], ["Helvetica", 97, 556], ["Helvetica", 0xdf, 611], ["Helvetica", 45, 333],
  ])("%s code %i is %i", (font, code, width) => {
    expect(STANDARD_FONT_WIDTHS[font][code]).toBe(width);
  });

  it("gives the euro sign 500 in Times, 556 in Helvetica, 600 in Courier; Courier is 600 wherever a glyph is", () => {
    for (const font of FONTS) {
      const expected = font.startsWith("Times") ? 500 : font.startsWith("Helvetica") ? 556 : 600;
      expect(STANDARD_FONT_WIDTHS[font][128]).toBe(expected);
    }
    for (const font of FONTS.slice(8)) {
      for (let code = 32; code < 256; code++) {
        if (![127, 129, 141, 143, 144, 157].includes(code)) expect(STANDARD_FONT_WIDTHS[font][code]).toBe(600);
      }
    }
  });
});

describe("measureTextWidth", () => {
  it.each([
    ["Aa", "Times-Roman", 12, ((722 + 444) * 12) / 1000],
    ["ä ß", "Times-Roman", 10, ((444 + 250 + 500) * 10) / 1000],
    ["ß", "Times-Bold", 10, 5.56],
    ["\u20ac", "Helvetica", 10, 5.56],
    ["\u20ac", "Courier-Oblique", 10, 6],
    ["\u0080", "Helvetica", 10, 5],
    ["\u0416", "Times-Roman", 12, 6],
    ["\u2192", "Times-Roman", 12, 6],
    ["\u{1f600}", "Times-Roman", 12, 6],
    ["a\u{1d400}b", "Times-Roman", 10, ((444 + 500 + 500) * 10) / 1000],
    ["a", "Unbekannt", 10, 5.56],
    ["", "Times-Roman", 12, 0],
    ["\u00a0\u00ad", "Times-Roman", 12, ((250 + 333) * 12) / 1000],
  ])("%j in %s at %i is %f", (text, font, size, width) => {
    expect(measureTextWidth(text, font, size)).toBeCloseTo(width, 10);
  });
});

describe("pdfFontName", () => {
  it.each([
    ["serif", false, false, "Times-Roman"], ["serif", true, false, "Times-Bold"],
    ["serif", false, true, "Times-Italic"], ["serif", true, true, "Times-BoldItalic"],
    ["mono", false, false, "Courier"], ["mono", true, false, "Courier-Bold"],
    ["mono", false, true, "Courier-Oblique"], ["mono", true, true, "Courier-BoldOblique"],
    ["sans", false, false, "Helvetica"], ["sans", true, false, "Helvetica-Bold"],
    ["sans", false, true, "Helvetica-Oblique"], ["sans", true, true, "Helvetica-BoldOblique"],
  ] as const)("%s bold %s italic %s is %s", (family, bold, italic, name) => {
    expect(pdfFontName({ family, bold, italic })).toBe(name);
  });
});

describe("classifyFontFamily", () => {
  it.each([
    ['"Times New Roman", Times, serif', "serif"],
    ["Georgia", "serif"],
    ["DejaVu Serif", "serif"],
    ["TIMES", "serif"],
    ["sans-serif", "sans"],
    ["Arial, Helvetica, sans-serif", "sans"],
    ['"Courier New", Courier, monospace', "mono"],
    ["ui-monospace", "mono"],
    ["Courier Sans", "mono"],
    ["Times Sans Mono", "serif"],
    ["", "sans"],
    ["Calibri", "sans"],
  ])("%j is %s", (family, expected) => {
    expect(classifyFontFamily(family)).toBe(expected);
  });
});

describe("geometry and rounding", () => {
  it("computes the margins and measures as written", () => {
    expect(SIDE_MARGIN).toBe(0.98 * 72);
    expect(TOP_MARGIN).toBe(0.98 * 72);
    expect(TEXT_WIDTH).toBe(595.28 - 2 * (0.98 * 72));
    expect(BOTTOM_LIMIT).toBe(841.89 - 0.79 * 72);
    expect(round2(TEXT_WIDTH)).toBe(454.16);
    expect(round2(BOTTOM_LIMIT)).toBe(785.01);
  });

  it.each([
    [1.005 * 1000, 1005],
    [0.125, 0.13],
    [-0.125, -0.12],
    [2.675, 2.68],
    [70.56, 70.56],
    [-1.5, -1.5],
    [524.7249999, 524.72],
  ])("round2(%f) is %f", (value, expected) => {
    expect(round2(value)).toBe(expected);
  });
});
