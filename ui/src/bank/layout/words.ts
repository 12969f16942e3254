// A paragraph's words with their measured widths.
import { measureTextWidth, pdfFontName } from "./fonts";
import type { LayoutParagraph, LayoutWord, TextRun } from "./types";
import { isWhiteSpace } from "./whiteSpace";

export function toWords(paragraph: LayoutParagraph): LayoutWord[] {
  const words: LayoutWord[] = [];
  let pending: TextRun | null = null;
  for (const run of paragraph.runs) {
    const text = run.text;
    let index = 0;
    while (index < text.length) {
      if (isWhiteSpace(text.charCodeAt(index))) {
        while (index < text.length && isWhiteSpace(text.charCodeAt(index))) index++;
        pending = run;
        continue;
      }
      const start = index;
      while (index < text.length && !isWhiteSpace(text.charCodeAt(index))) index++;
      const stretch = text.slice(start, index);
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
