import type { SignaturePage } from "../../frame/commands";

export type FontFamilyClass = "serif" | "sans" | "mono";

export interface TextStyle {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  family: FontFamilyClass;
  /** Points, two decimals. */
  size: number;
  color: [number, number, number];
}

export interface TextRun {
  style: TextStyle;
  text: string;
}

export interface LayoutParagraph {
  runs: TextRun[];
  blank: boolean;
  /** A dash run followed the text: the last line ends in a hyphen fill. */
  leader: boolean;
}

export interface LayoutWord {
  text: string;
  style: TextStyle;
  /** Points, unrounded. */
  width: number;
  spaceBefore: boolean;
  spaceWidth: number;
}

export interface SignatureLayout {
  pageWidth: number;
  pageHeight: number;
  pages: SignaturePage[];
}

export function sameStyle(a: TextStyle, b: TextStyle): boolean {
  return (
    a.bold === b.bold &&
    a.italic === b.italic &&
    a.underline === b.underline &&
    a.family === b.family &&
    a.size === b.size &&
    a.color[0] === b.color[0] &&
    a.color[1] === b.color[1] &&
    a.color[2] === b.color[2]
  );
}
