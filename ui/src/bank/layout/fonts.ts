// Font names, families and text widths from the standard font metrics.
import { STANDARD_FONT_WIDTHS } from "./standardFontWidths";
import type { FontFamilyClass, TextStyle } from "./types";
import { winAnsiCode } from "./winAnsi";

/** Width, in thousandths of the size, of a character without a WinAnsi code. */
const UNENCODED_WIDTH = 500;

export function classifyFontFamily(fontFamily: string): FontFamilyClass {
  const family = fontFamily.toLowerCase();
  if (family.includes("times") || family.includes("georgia") || (family.includes("serif") && !family.includes("sans"))) {
    return "serif";
  }
  if (family.includes("courier") || family.includes("mono")) return "mono";
  return "sans";
}

const FONT_NAMES: Record<FontFamilyClass, readonly [string, string, string, string]> = {
  // plain, bold, italic, bold italic
  serif: ["Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"],
  mono: ["Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"],
  sans: ["Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"],
};

export function pdfFontName(style: Pick<TextStyle, "family" | "bold" | "italic">): string {
  const names = FONT_NAMES[style.family] ?? FONT_NAMES.sans;
  return names[(style.bold ? 1 : 0) + (style.italic ? 2 : 0)];
}

/** Advance width of the text in points, unrounded. */
export function measureTextWidth(text: string, fontName: string, size: number): number {
  const widths = STANDARD_FONT_WIDTHS[fontName] ?? STANDARD_FONT_WIDTHS["Helvetica"];
  let sum = 0;
  for (let index = 0; index < text.length; index++) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80 || (unit >= 0xa0 && unit <= 0xff)) {
      sum += widths[unit];
      continue;
    }
    // A surrogate pair is one code point above U+FFFF, which has no code.
    if (unit >= 0xd800 && unit <= 0xdbff && index + 1 < text.length) {
      const next = text.charCodeAt(index + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        index++;
        sum += UNENCODED_WIDTH;
        continue;
      }
    }
    const code = winAnsiCode(unit);
    sum += code === null ? UNENCODED_WIDTH : widths[code];
  }
  return (sum * size) / 1000;
}
