// Sets the editor's text into positioned items on A4 pages: a left-aligned
// header block, then a justified body whose paragraph ends are filled with
// hyphens up to the right margin.
import type { SignatureItem, SignaturePage } from "../../frame/commands";
import { collectParagraphs } from "./collectParagraphs";
import { measureTextWidth, pdfFontName } from "./fonts";
import {
  BASELINE_FACTOR,
  BOTTOM_LIMIT,
  LINE_HEIGHT_FACTOR,
  PAGE_HEIGHT,
  PAGE_WIDTH,
  round2,
  SIDE_MARGIN,
  TEXT_COLOR,
  TEXT_WIDTH,
  TOP_MARGIN,
} from "./geometry";
import { splitAtLineBreaks } from "./lineBreaks";
import { normalizeParagraphs } from "./normalizeParagraphs";
import type { LayoutWord, SignatureLayout, TextStyle } from "./types";
import { toWords } from "./words";

function naturalWidth(line: LayoutWord[]): number {
  return line.reduce((sum, word) => sum + word.width + (word.spaceBefore ? word.spaceWidth : 0), 0);
}

/** Appends a row of hyphens that fills the line up to the right margin. */
export function appendDashFill(line: LayoutWord[], style: TextStyle): void {
  if (line.length === 0) return;
  const natural = naturalWidth(line);
  const fillStyle: TextStyle = { ...style, bold: false, italic: false, underline: false };
  const font = pdfFontName(fillStyle);
  const hyphen = measureTextWidth("-", font, fillStyle.size);
  if (!(hyphen > 0)) return;
  const count = Math.floor((TEXT_WIDTH - natural) / hyphen);
  if (!(count > 0)) return;
  const text = "-".repeat(count);
  line.push({ text, style: fillStyle, width: measureTextWidth(text, font, fillStyle.size), spaceBefore: false, spaceWidth: 0 });
}

enum Alignment {
  Left,
  Justified,
}

class PageSetter {
  readonly finished: SignaturePage[] = [];
  items: SignatureItem[] = [];
  cursor = TOP_MARGIN;
  lastStyle: TextStyle = {
    bold: false,
    italic: false,
    underline: false,
    family: "serif",
    size: 12,
    color: [TEXT_COLOR[0], TEXT_COLOR[1], TEXT_COLOR[2]],
  };

  placeLine(line: LayoutWord[], alignment: Alignment): void {
    if (line.length === 0) return;
    const size = Math.max(...line.map((word) => word.style.size));
    const lineHeight = LINE_HEIGHT_FACTOR * size;
    if (this.cursor + lineHeight > BOTTOM_LIMIT && this.items.length > 0) {
      this.finished.push({ items: this.items });
      this.items = [];
      this.cursor = TOP_MARGIN;
    }
    const y = round2(PAGE_HEIGHT - (this.cursor + BASELINE_FACTOR * size));
    const natural = naturalWidth(line);
    const gaps = line.filter((word) => word.spaceBefore).length;
    const extra =
      alignment === Alignment.Justified && gaps > 0 && TEXT_WIDTH > natural ? (TEXT_WIDTH - natural) / gaps : 0;
    let x = SIDE_MARGIN;
    for (const word of line) {
      if (word.spaceBefore) x += word.spaceWidth + extra;
      this.items.push({
        x: round2(x),
        y,
        text: word.text,
        font: pdfFontName(word.style),
        size: word.style.size,
        color: [word.style.color[0], word.style.color[1], word.style.color[2]],
        underline: word.style.underline,
        width: round2(word.width),
      });
      x += word.width;
      this.lastStyle = word.style;
    }
    this.cursor += lineHeight;
  }

  addBlankSpace(): void {
    this.cursor += LINE_HEIGHT_FACTOR * this.lastStyle.size;
  }

  result(): SignatureLayout {
    const pages = [...this.finished];
    if (this.items.length > 0 || pages.length === 0) pages.push({ items: this.items });
    return { pageWidth: PAGE_WIDTH, pageHeight: PAGE_HEIGHT, pages };
  }
}

export function layoutSignaturePage(surface: Element): SignatureLayout {
  const setter = new PageSetter();
  let seenBlank = false;
  let bodyStarted = false;
  let body = false;

  const flush = (line: LayoutWord[], last: boolean) => {
    if (line.length === 0) return;
    if (!body) {
      setter.placeLine(line, Alignment.Left);
    } else if (!last && line.some((word) => word.spaceBefore)) {
      setter.placeLine(line, Alignment.Justified);
    } else {
      appendDashFill(line, line[line.length - 1].style);
      setter.placeLine(line, Alignment.Left);
    }
  };

  for (const paragraph of normalizeParagraphs(collectParagraphs(surface))) {
    if (paragraph.blank) {
      setter.addBlankSpace();
      seenBlank = true;
      continue;
    }
    // Each line break of the paragraph ends a line that is placed as a
    // paragraph's last line; the dash fill of a leader follows the last one.
    const forcedLines = splitAtLineBreaks(paragraph.runs);
    forcedLines.forEach((runs, index) => {
      const words = toWords({ runs, blank: false, leader: false });
      if (words.length === 0) {
        // Two line breaks in a row: an empty line, as in the editor.
        setter.addBlankSpace();
        return;
      }
      let line: LayoutWord[] = [];
      let width = 0;
      for (const word of words) {
        const addition = word.width + (word.spaceBefore && line.length > 0 ? word.spaceWidth : 0);
        if (line.length > 0 && width + addition > TEXT_WIDTH) {
          flush(line, false);
          line = [{ ...word, spaceBefore: false, spaceWidth: 0 }];
          width = word.width;
        } else if (line.length === 0) {
          line = [{ ...word, spaceBefore: false, spaceWidth: 0 }];
          width = word.width;
        } else {
          line.push(word);
          width += addition;
        }
      }
      const last = index === forcedLines.length - 1;
      if (last && paragraph.leader && !body && line.length > 0) {
        appendDashFill(line, line[line.length - 1].style);
        setter.placeLine(line, Alignment.Left);
      } else {
        flush(line, true);
      }
    });
    if (seenBlank && !bodyStarted) {
      bodyStarted = true;
      body = true;
    }
  }
  return setter.result();
}
