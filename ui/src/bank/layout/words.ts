// A paragraph's words with their measured widths.
import { measureTextWidth, pdfFontName } from "./fonts";
import type { LayoutParagraph, LayoutWord, TextRun } from "./types";

const STRETCHES = /\p{White_Space}+|[^\p{White_Space}]+/gu;
const WHITE_SPACE = /^\p{White_Space}/u;

export function toWords(paragraph: LayoutParagraph): LayoutWord[] {
  const words: LayoutWord[] = [];
  let pending: TextRun | null = null;
  for (const run of paragraph.runs) {
    for (const match of run.text.matchAll(STRETCHES)) {
      const stretch = match[0];
      if (WHITE_SPACE.test(stretch)) {
        pending = run;
        continue;
      }
      const spaceBefore = pending !== null && words.length > 0;
      words.push({
        text: stretch,
        style: run.style,
        width: measureTextWidth(stretch, pdfFontName(run.style), run.style.size),
        spaceBefore,
        spaceWidth:
          spaceBefore && pending ? measureTextWidth(" ", pdfFontName(pending.style), pending.style.size) : 0,
      });
      pending = null;
    }
  }
  return words;
}
