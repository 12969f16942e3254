// The formatting of the text inside an element of the editor.
import { classifyFontFamily } from "./fonts";
import { round2, TEXT_COLOR } from "./geometry";
import type { TextStyle } from "./types";

const BOLD_STYLE = /font-weight\s*:\s*(?:bold|[5-9]00)/i;
const MSO_BOLD_STYLE = /mso-(?:ansi-|bidi-)?font-weight\s*:\s*bold/i;
const ITALIC_STYLE = /(?:mso-(?:ansi-|bidi-)?)?font-style\s*:\s*(?:italic|oblique)/i;
const UNDERLINE_STYLE = /text-decoration[^;]*underline/i;

const BOLD_CLASSES = ["bold", "msostrong"];
const ITALIC_CLASSES = ["italic", "msoitalic", "msoemphasis"];
const UNDERLINE_CLASSES = ["underline", "msounderline"];

const DEFAULT_FONT_SIZE_PX = 16;

interface Emphasis {
  bold: boolean;
  italic: boolean;
  underline: boolean;
}

function computedStyleOf(element: Element): CSSStyleDeclaration | null {
  try {
    const view = element.ownerDocument.defaultView;
    return view ? view.getComputedStyle(element) : null;
  } catch {
    return null;
  }
}

function fontSizePoints(computed: CSSStyleDeclaration | null): number {
  const pixels = computed ? Number.parseFloat(computed.fontSize) : Number.NaN;
  return round2((Number.isFinite(pixels) && pixels > 0 ? pixels : DEFAULT_FONT_SIZE_PX) * 0.75);
}

function readEmphasis(element: Element, found: Emphasis): void {
  const tag = element.tagName.toUpperCase();
  if (tag === "B" || tag === "STRONG") found.bold = true;
  if (tag === "I" || tag === "EM") found.italic = true;
  if (tag === "U") found.underline = true;

  const style = element.getAttribute("style") ?? "";
  if (style !== "") {
    if (BOLD_STYLE.test(style) || MSO_BOLD_STYLE.test(style)) found.bold = true;
    if (ITALIC_STYLE.test(style)) found.italic = true;
    if (UNDERLINE_STYLE.test(style)) found.underline = true;
  }

  const classes = (element.getAttribute("class") ?? "").toLowerCase().split(/\s+/).filter(Boolean);
  if (classes.some((name) => BOLD_CLASSES.includes(name))) found.bold = true;
  if (classes.some((name) => ITALIC_CLASSES.includes(name))) found.italic = true;
  if (classes.some((name) => UNDERLINE_CLASSES.includes(name))) found.underline = true;

  const computed = computedStyleOf(element);
  if (computed) {
    const weight = computed.fontWeight;
    if (weight === "bold" || weight === "bolder" || Number(weight) >= 600) found.bold = true;
    if (/italic|oblique/.test(computed.fontStyle)) found.italic = true;
    const line = computed.textDecorationLine || computed.textDecoration || "";
    if (line.includes("underline") || (computed.textDecoration ?? "").includes("underline")) found.underline = true;
  }
}

export function textStyleOf(element: Element): TextStyle {
  const computed = computedStyleOf(element);
  const found: Emphasis = { bold: false, italic: false, underline: false };
  for (let current: Element | null = element; current !== null; current = current.parentElement) {
    readEmphasis(current, found);
    if (current.classList.contains("rte-surface")) break;
  }
  return {
    ...found,
    family: classifyFontFamily(computed?.fontFamily ?? ""),
    size: fontSizePoints(computed),
    color: [TEXT_COLOR[0], TEXT_COLOR[1], TEXT_COLOR[2]],
  };
}
