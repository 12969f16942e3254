// The editor's tree as a list of paragraphs of styled text.
import { textStyleOf } from "./textStyle";
import { sameStyle, type LayoutParagraph, type TextStyle } from "./types";

const LINE_BREAK = /\r\n|\r|\n|\u2028|\u2029/;
const BLANK_LINE = /^[\t\f\v \u00a0\u202f]*$/;
const SPACES = /[\t\f\v \u00a0\u202f]+/g;
const NOT_WHITE_SPACE = /[^\p{White_Space}]/u;

const BLOCK_TAGS = new Set([
  "DIV", "P", "LI", "UL", "OL", "H1", "H2", "H3", "H4", "H5", "H6",
  "BLOCKQUOTE", "SECTION", "ARTICLE", "HEADER", "FOOTER", "TR", "PRE",
]);

function emptyParagraph(): LayoutParagraph {
  return { runs: [], blank: false, leader: false };
}

class ParagraphCollector {
  readonly paragraphs: LayoutParagraph[] = [emptyParagraph()];

  get current(): LayoutParagraph {
    return this.paragraphs[this.paragraphs.length - 1];
  }

  append(text: string, style: TextStyle): void {
    if (text === "") return;
    const paragraph = this.current;
    paragraph.blank = false;
    const last = paragraph.runs[paragraph.runs.length - 1];
    if (last && sameStyle(last.style, style)) last.text += text;
    else paragraph.runs.push({ style, text });
  }

  close(): void {
    if (this.current.runs.length === 0) this.current.blank = true;
    this.paragraphs.push(emptyParagraph());
  }

  addText(text: string, style: TextStyle): void {
    const lines = text.split(LINE_BREAK);
    lines.forEach((line, index) => {
      if (index > 0) {
        if (BLANK_LINE.test(line)) {
          this.current.blank = true;
          this.close();
          return;
        }
        if (this.current.runs.length > 0) this.append(" ", style);
      }
      this.append(line.replace(SPACES, " "), style);
    });
  }

  walk(element: Element): void {
    for (const node of Array.from(element.childNodes)) {
      if (node.nodeType === Node.TEXT_NODE) {
        this.addText((node as Text).data, textStyleOf(element));
        continue;
      }
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      const child = node as Element;
      const tag = child.tagName.toUpperCase();
      if (child.getAttribute("data-tab-leader") === "dash") {
        this.append("---", textStyleOf(child));
      } else if (tag === "BR") {
        if (this.current.runs.length > 0) this.append(" ", textStyleOf(element));
      } else if (tag === "HR") {
        this.close();
        this.current.blank = true;
        this.close();
      } else if (BLOCK_TAGS.has(tag)) {
        if (this.current.runs.length > 0) this.close();
        const start = this.paragraphs.length - 1;
        this.walk(child);
        const visible = this.paragraphs
          .slice(start)
          .some((paragraph) => paragraph.runs.some((run) => NOT_WHITE_SPACE.test(run.text)));
        if (!visible) this.current.blank = true;
        this.close();
      } else {
        this.walk(child);
      }
    }
  }
}

export function collectParagraphs(surface: Element): LayoutParagraph[] {
  const collector = new ParagraphCollector();
  collector.walk(surface);
  return collector.paragraphs;
}
