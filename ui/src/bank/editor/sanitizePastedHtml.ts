// Pasted or dropped content, reduced to paragraphs, lists, line breaks, bold,
// italic, underline and tab leaders, without any attribute.
import { createTabLeader, isTabLeader } from "./tabLeader";

// Three or more hyphen-like characters, each optionally followed by blanks.
const HYPHEN_STRETCH = /(?:[\u002d\u2010\u2011\u2012\u2212][ \t]*){3,}/g;
const LINE_BREAK = /\r\n|\r|\n/;
const COLLAPSIBLE = /[\r\n\t ]+/g;

const DROPPED_TAGS = new Set([
  "SCRIPT", "STYLE", "META", "LINK", "IFRAME", "OBJECT", "EMBED", "IMG", "INPUT", "BUTTON", "SVG", "MATH",
]);
const BLOCK_TAGS = new Set(["P", "DIV", "H1", "H2", "H3", "H4", "H5", "H6", "BLOCKQUOTE", "PRE"]);
const LIST_TAGS = new Set(["UL", "OL", "LI"]);
const WHITE_SPACE_PARENTS = new Set(["BODY", "DIV", "UL", "OL"]);

const WORD_TAB = /mso-tab-count\s*:/i;
const DASHED_TAB_STOPS = /tab-stops\s*:[^;]*(?:dashed|hyphen)/i;
const BOLD_STYLE = /font-weight\s*:\s*(?:bold|[6-9]00)/i;
const ITALIC_STYLE = /font-style\s*:\s*(?:italic|oblique)/i;
const UNDERLINE_STYLE = /text-decoration[^;]*underline/i;
const INVISIBLE_OR_SPACE = /[\s\u00a0\u200b\ufeff]/g;

/** Appends text, each stretch of three or more hyphens becoming a tab leader. */
function appendText(target: Element, text: string): void {
  const document = target.ownerDocument;
  let start = 0;
  for (const match of text.matchAll(HYPHEN_STRETCH)) {
    const index = match.index ?? 0;
    if (index > start) target.append(document.createTextNode(text.slice(start, index)));
    target.append(createTabLeader(document));
    start = index + match[0].length;
  }
  if (start < text.length) target.append(document.createTextNode(text.slice(start)));
}

function styleOf(element: Element): string {
  return element.getAttribute("style") ?? "";
}

function classWords(element: Element): string[] {
  return (element.getAttribute("class") ?? "").split(/\s+/).filter(Boolean);
}

function isPastedTabLeader(element: Element): boolean {
  if (isTabLeader(element)) return true;
  if (!WORD_TAB.test(styleOf(element))) return false;
  for (let current: Element | null = element; current !== null; current = current.parentElement) {
    if (DASHED_TAB_STOPS.test(styleOf(current))) return true;
  }
  return false;
}

function tagOf(element: Element): string {
  return element.localName.toUpperCase();
}

function isBlockOrList(element: Element): boolean {
  const tag = tagOf(element);
  return BLOCK_TAGS.has(tag) || tag === "UL" || tag === "OL";
}

function convertChildren(source: Node, target: Element): void {
  for (const child of Array.from(source.childNodes)) convertNode(child, target);
}

function convertNode(node: Node, target: Element): void {
  const document = target.ownerDocument;
  if (node.nodeType === Node.TEXT_NODE) {
    const text = (node.textContent ?? "").replace(COLLAPSIBLE, " ");
    const parent = node.parentElement;
    if (text.trim() === "" && parent && WHITE_SPACE_PARENTS.has(tagOf(parent))) return;
    appendText(target, text);
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const element = node as Element;
  const tag = tagOf(element);
  if (DROPPED_TAGS.has(tag)) return;
  if (tag === "BR") {
    target.append(document.createElement("br"));
    return;
  }
  if (isPastedTabLeader(element)) {
    target.append(createTabLeader(document));
    return;
  }

  const style = styleOf(element);
  const classes = classWords(element);
  const bold = tag === "B" || tag === "STRONG" || BOLD_STYLE.test(style) || classes.includes("MsoStrong");
  const italic = tag === "I" || tag === "EM" || ITALIC_STYLE.test(style) || classes.includes("MsoEmphasis");
  const underline = tag === "U" || UNDERLINE_STYLE.test(style);

  let inner = target;
  let block: Element | null = null;
  if (BLOCK_TAGS.has(tag)) {
    const holdsBlocks = Array.from(element.children).some(isBlockOrList);
    block = document.createElement(holdsBlocks ? "div" : "p");
    inner.append(block);
    inner = block;
  } else if (LIST_TAGS.has(tag)) {
    const list = document.createElement(tag.toLowerCase());
    inner.append(list);
    inner = list;
  }
  for (const [set, name] of [
    [bold, "strong"],
    [italic, "em"],
    [underline, "u"],
  ] as const) {
    if (!set) continue;
    const emphasis = document.createElement(name);
    inner.append(emphasis);
    inner = emphasis;
  }
  convertChildren(element, inner);

  if (block && (block.textContent ?? "").replace(INVISIBLE_OR_SPACE, "") === "" && !block.querySelector("p, div, li")) {
    block.replaceChildren(document.createElement("br"));
  }
}

export function sanitizePastedHtml(html: string, plainText: string): string {
  const parsed = new DOMParser().parseFromString(html ?? "", "text/html");
  const container = parsed.createElement("div");
  if ((html ?? "") === "") {
    for (const line of (plainText ?? "").split(LINE_BREAK)) {
      const paragraph = parsed.createElement("p");
      if (line === "") paragraph.append(parsed.createElement("br"));
      else appendText(paragraph, line);
      container.append(paragraph);
    }
    return container.innerHTML;
  }
  convertChildren(parsed.body, container);
  return container.innerHTML;
}
