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

/** Reads the emphasis of elements once per layout: an element's flags are its
 *  own together with those of its ancestors up to the editor surface. */
export class StyleReader {
  private readonly emphasis = new Map<Element, Emphasis>();
  private readonly styles = new Map<Element, TextStyle>();

  private emphasisOf(element: Element): Emphasis {
    const known = this.emphasis.get(element);
    if (known) return known;
    const found: Emphasis = { bold: false, italic: false, underline: false };
    readEmphasis(element, found);
    const parent = element.parentElement;
    if (parent && !element.classList.contains("rte-surface")) {
      const inherited = this.emphasisOf(parent);
      found.bold ||= inherited.bold;
      found.italic ||= inherited.italic;
      found.underline ||= inherited.underline;
    }
    this.emphasis.set(element, found);
    return found;
  }

  styleOf(element: Element): TextStyle {
    const known = this.styles.get(element);
    if (known) return known;
    const computed = computedStyleOf(element);
    const style: TextStyle = {
      ...this.emphasisOf(element),
      family: classifyFontFamily(computed?.fontFamily ?? ""),
      size: fontSizePoints(computed),
      color: [TEXT_COLOR[0], TEXT_COLOR[1], TEXT_COLOR[2]],
    };
    this.styles.set(element, style);
    return style;
  }
}

export function textStyleOf(element: Element): TextStyle {
  return new StyleReader().styleOf(element);
}
