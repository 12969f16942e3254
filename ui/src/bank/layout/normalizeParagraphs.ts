// Dash runs become hyphen fills; blank and decorative lines become space.
import { sameStyle, type LayoutParagraph, type TextRun, type TextStyle } from "./types";
import { hasNonWhiteSpace, trimEndWhiteSpace, trimStartWhiteSpace } from "./whiteSpace";

const DASH_RUN =
  /\p{White_Space}*(?:(?:[\u002d\u2010\u2011\u2012\u2212]\p{White_Space}*){3,}|(?:\u2013\p{White_Space}*){3,}|\u2014)\p{White_Space}*/gu;
const INVISIBLE = /[\u200b\u200c\u200d\ufeff]/g;
const DASHES = /[\u002d\u2013\u2014\u2212\u2010\u2011\u2012]/;
const DECORATION_ONLY = /^[\p{White_Space}._\u002d\u2013\u2014\u2212\u2010\u2011\u2012]*$/u;
// Characters that can start a dash run; a text without any has none.
const DASH_CHARACTERS = /[\u002d\u2010\u2011\u2012\u2212\u2013\u2014]/;

function joinedText(paragraph: LayoutParagraph): string {
  return paragraph.runs.map((run) => run.text).join("");
}

// The runs of text[start, end), where styles[i] is the style of text[i].
function runsOf(text: string, styles: TextStyle[], start: number, end: number): TextRun[] {
  const runs: TextRun[] = [];
  for (let index = start; index < end; index++) {
    const last = runs[runs.length - 1];
    if (last && sameStyle(last.style, styles[index])) last.text += text[index];
    else runs.push({ style: styles[index], text: text[index] });
  }
  return runs;
}

export function splitAtDashRuns(paragraphs: LayoutParagraph[]): LayoutParagraph[] {
  const result: LayoutParagraph[] = [];
  for (const paragraph of paragraphs) {
    if (paragraph.blank) {
      result.push(paragraph);
      continue;
    }
    const text = joinedText(paragraph);
    const matches = (DASH_CHARACTERS.test(text) ? Array.from(text.matchAll(DASH_RUN)) : []).filter((match) => match[0] !== "");
    if (matches.length === 0) {
      result.push(paragraph);
      continue;
    }
    const styles: TextStyle[] = [];
    for (const run of paragraph.runs) for (let i = 0; i < run.text.length; i++) styles.push(run.style);

    let start = 0;
    const segments: Array<{ start: number; end: number; leader: boolean }> = [];
    for (const match of matches) {
      const index = match.index ?? 0;
      segments.push({ start, end: index, leader: true });
      start = index + match[0].length;
    }
    segments.push({ start, end: text.length, leader: false });

    for (const segment of segments) {
      const part = text.slice(segment.start, segment.end);
      if (!hasNonWhiteSpace(part)) continue;
      result.push({ runs: runsOf(text, styles, segment.start, segment.end), blank: false, leader: segment.leader });
    }
  }
  return result;
}

function tidied(paragraph: LayoutParagraph): LayoutParagraph {
  // A paragraph's blankness is decided by its text here: a paragraph that was
  // marked blank while holding text keeps its text.
  const blank: LayoutParagraph = { runs: [], blank: true, leader: false };
  const text = joinedText(paragraph).replace(INVISIBLE, "").trim();
  if (text === "" || (DASHES.test(text) && DECORATION_ONLY.test(text))) return blank;

  const runs = paragraph.runs.map((run) => ({ style: run.style, text: run.text }));
  if (runs.length > 0) {
    runs[0].text = trimStartWhiteSpace(runs[0].text);
    const last = runs[runs.length - 1];
    last.text = trimEndWhiteSpace(last.text);
  }
  const kept = runs.filter((run) => run.text !== "");
  if (kept.length === 0) return blank;
  return { runs: kept, blank: false, leader: paragraph.leader };
}

export function normalizeParagraphs(paragraphs: LayoutParagraph[]): LayoutParagraph[] {
  const result: LayoutParagraph[] = [];
  for (const paragraph of splitAtDashRuns(paragraphs).map(tidied)) {
    if (paragraph.blank && (result.length === 0 || result[result.length - 1].blank)) continue;
    result.push(paragraph);
  }
  return result;
}
