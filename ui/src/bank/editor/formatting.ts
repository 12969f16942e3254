// The document's editing commands behind the (hidden) toolbar.
import { classifyFontFamily } from "../layout/fonts";
import { EDITOR_FONTS, EDITOR_FONT_SIZES, type ToolbarState } from "./editorOptions";

const EMPHASIS = ["bold", "italic", "underline"] as const;

function commandState(document: Document, command: string): boolean {
  try {
    return document.queryCommandState(command);
  } catch {
    return false;
  }
}

function tryCommand(document: Document, command: string, value?: string): void {
  try {
    document.execCommand(command, false, value);
  } catch {
    // The webview refused the command; the content stays as it is.
  }
}

/** Runs one editing command on the surface's selection; afterInput runs the input step. */
export function applyFormat(
  surface: HTMLElement | null,
  command: string,
  value: string | undefined,
  afterInput: () => void,
): void {
  if (!surface) return;
  surface.focus();
  const document = surface.ownerDocument;
  const before = EMPHASIS.map((name) => commandState(document, name));
  const styleWithCss = !(EMPHASIS as readonly string[]).includes(command);
  tryCommand(document, "styleWithCSS", String(styleWithCss));
  tryCommand(document, command, value);
  if (command === "fontName" || command === "fontSize") {
    tryCommand(document, "styleWithCSS", "false");
    EMPHASIS.forEach((name, index) => {
      if (before[index] && !commandState(document, name)) tryCommand(document, name);
    });
  }
  afterInput();
}

const SIZE_POINTS = [8, 10, 12, 14, 18, 24, 36];

function nearestSizeValue(points: number): string {
  let best = 0;
  SIZE_POINTS.forEach((size, index) => {
    if (Math.abs(size - points) < Math.abs(SIZE_POINTS[best] - points)) best = index;
  });
  return EDITOR_FONT_SIZES[best].value;
}

/** The toolbar state at the document's selection; null when it cannot be read. */
export function readToolbarState(document: Document): ToolbarState | null {
  try {
    const selection = document.getSelection();
    const anchor = selection?.anchorNode ?? null;
    const element =
      anchor === null ? null : anchor.nodeType === Node.ELEMENT_NODE ? (anchor as Element) : anchor.parentElement;
    const state: ToolbarState = {
      bold: document.queryCommandState("bold"),
      italic: document.queryCommandState("italic"),
      underline: document.queryCommandState("underline"),
      fontFamily: EDITOR_FONTS[0].value,
      fontSize: "3",
    };
    if (element) {
      const computed = document.defaultView?.getComputedStyle(element);
      const family = classifyFontFamily(computed?.fontFamily ?? "");
      state.fontFamily = EDITOR_FONTS[family === "serif" ? 0 : family === "mono" ? 2 : 1].value;
      const pixels = Number.parseFloat(computed?.fontSize ?? "");
      state.fontSize = nearestSizeValue((Number.isFinite(pixels) ? pixels : 16) * 0.75);
    }
    return state;
  } catch {
    return null;
  }
}
