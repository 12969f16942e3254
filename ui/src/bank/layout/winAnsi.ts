// WinAnsiEncoding (Windows-1252): the code of a Unicode code point.

// The 27 characters that Windows-1252 places at 128 to 159.
const EXTRA_CODES: ReadonlyMap<number, number> = new Map([
  [0x20ac, 128], // euro sign
  [0x201a, 130], // single low-9 quotation mark
  [0x0192, 131], // florin
  [0x201e, 132], // double low-9 quotation mark
  [0x2026, 133], // ellipsis
  [0x2020, 134], // dagger
  [0x2021, 135], // double dagger
  [0x02c6, 136], // circumflex accent
  [0x2030, 137], // per mille
  [0x0160, 138], // S caron
  [0x2039, 139], // single left angle quote
  [0x0152, 140], // OE
  [0x017d, 142], // Z caron
  [0x2018, 145], // left single quote
  [0x2019, 146], // right single quote
  [0x201c, 147], // left double quote
  [0x201d, 148], // right double quote
  [0x2022, 149], // bullet
  [0x2013, 150], // en dash
  [0x2014, 151], // em dash
  [0x02dc, 152], // small tilde
  [0x2122, 153], // trade mark
  [0x0161, 154], // s caron
  [0x203a, 155], // single right angle quote
  [0x0153, 156], // oe
  [0x017e, 158], // z caron
  [0x0178, 159], // Y diaeresis
]);

/** The WinAnsi code of a code point, or null when the encoding has none. */
export function winAnsiCode(codePoint: number): number | null {
  if ((codePoint >= 0 && codePoint <= 0x7f) || (codePoint >= 0xa0 && codePoint <= 0xff)) return codePoint;
  return EXTRA_CODES.get(codePoint) ?? null;
}
