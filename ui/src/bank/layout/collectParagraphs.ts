// The editor's tree as a list of paragraphs of styled text.
import { StyleReader } from "./textStyle";
import { sameStyle, type LayoutParagraph, type TextStyle } from "./types";
import { LINE_BREAK_MARK } from "./lineBreaks";
import { hasNonWhiteSpace } from "./whiteSpace";

const LINE_BREAK = /\r\n|\r|\n|\u2028|\u2029/;
const BLANK_LINE = /^[\t\f\v \u00a0\u202f]*$/;
const SPACES = /[\t\f\v \u00a0\u202f]+/g;
// Anything that the line rules look at; text without it passes unchanged.
const SPECIAL = /[\t\n\v\f\r\u00a0\u2028\u2029\u202f]|  /;

const BLOCK_TAGS = new Set([
  "DIV", "P", "LI", "UL", "OL", "H1", "H2", "H3", "H4", "H5", "H6",
  "BLOCKQUOTE", "SECTION", "ARTICLE", "HEADER", "FOOTER", "TR", "PRE",
]);

function emptyParagraph(): LayoutParagraph {
  return { runs: [], blank: false, leader: false };
}

class ParagraphCollector {
  readonly paragraphs: LayoutParagraph[] = [emptyParagraph()];
  private readonly styles = new StyleReader();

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
    if (!SPECIAL.test(text)) {
      this.append(text, style);
      return;
    }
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
        this.addText((node as Text).data, this.styles.styleOf(element));
        continue;
      }
      if (node.nodeType !== Node.ELEMENT_NODE) continue;
      const child = node as Element;
      const tag = child.tagName.toUpperCase();
      if (child.getAttribute("data-tab-leader") === "dash") {
        this.append("---", this.styles.styleOf(child));
      } else if (tag === "BR") {
        // Ends the line, not the paragraph; one at the start of a paragraph does nothing.
        if (this.current.runs.length > 0) this.append(LINE_BREAK_MARK, this.styles.styleOf(element));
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
          .some((paragraph) => paragraph.runs.some((run) => hasNonWhiteSpace(run.text)));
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
