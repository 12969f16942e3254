import { Bold, Italic, Underline } from "lucide-react";
import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useRef,
  useState,
  type ClipboardEvent,
  type DragEvent,
  type MouseEvent,
} from "react";
import { EDITOR_FONTS, EDITOR_FONT_SIZES, INITIAL_TOOLBAR_STATE, type ToolbarState } from "./editorOptions";
import { applyFormat, readToolbarState } from "./formatting";
import { layoutLeaders } from "./layoutLeaders";
import { sanitizePastedHtml } from "./sanitizePastedHtml";
import { lockTabLeaders } from "./tabLeader";

export interface RichTextEditorProps {
  initialHtml?: string;
  onChange?: (hasText: boolean) => void;
}

function insertSanitized(surface: HTMLElement, html: string, plainText: string): void {
  surface.focus();
  surface.ownerDocument.execCommand("insertHTML", false, sanitizePastedHtml(html, plainText));
}

// Puts the caret where a drag was let go.
function placeCaretAt(document: Document, x: number, y: number): void {
  const range = document.caretRangeFromPoint?.(x, y);
  if (!range) return;
  const selection = document.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

const preventMouseDown = (event: MouseEvent) => event.preventDefault();
const stopMouseDown = (event: MouseEvent) => event.stopPropagation();

// The text field of the bank signature page; the reference is the editable
// surface itself, which the layout reads.
export const RichTextEditor = forwardRef<HTMLDivElement | null, RichTextEditorProps>(function RichTextEditor(
  { initialHtml, onChange },
  ref,
) {
  const surfaceRef = useRef<HTMLDivElement>(null);
  const [toolbar, setToolbar] = useState<ToolbarState>(INITIAL_TOOLBAR_STATE);
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  // A drag that started inside the surface moves the editor's own content.
  const draggingInside = useRef(false);

  useImperativeHandle(ref, () => surfaceRef.current as HTMLDivElement, []);

  const refreshToolbarState = useCallback(() => {
    const surface = surfaceRef.current;
    if (!surface) return;
    const state = readToolbarState(surface.ownerDocument);
    if (state) setToolbar(state);
  }, []);

  const afterInput = useCallback(() => {
    const surface = surfaceRef.current;
    if (!surface) return;
    lockTabLeaders(surface);
    layoutLeaders(surface);
    onChangeRef.current?.((surface.textContent ?? "").trim() !== "");
    refreshToolbarState();
    window.setTimeout(refreshToolbarState, 0);
  }, [refreshToolbarState]);

  useEffect(() => {
    const surface = surfaceRef.current;
    if (!surface) return;
    const document = surface.ownerDocument;
    if (initialHtml !== undefined && surface.innerHTML.trim() === "") surface.innerHTML = initialHtml;
    try {
      document.execCommand("defaultParagraphSeparator", false, "div");
    } catch {
      // Without it the webview keeps its own separator.
    }
    const onSelection = () => {
      const anchor = document.getSelection()?.anchorNode ?? null;
      if (anchor && surface.contains(anchor)) refreshToolbarState();
    };
    document.addEventListener("selectionchange", onSelection);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => layoutLeaders(surface));
    observer?.observe(surface);
    return () => {
      document.removeEventListener("selectionchange", onSelection);
      observer?.disconnect();
    };
    // The initial content is taken once, when the editor is first shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [refreshToolbarState]);

  const onPaste = (event: ClipboardEvent<HTMLDivElement>) => {
    const html = event.clipboardData.getData("text/html");
    const plainText = event.clipboardData.getData("text/plain");
    if (html === "" && plainText === "") return;
    event.preventDefault();
    insertSanitized(event.currentTarget, html, plainText);
    afterInput();
  };

  // Content dragged in from elsewhere passes the same sanitiser as a paste;
  // nothing else may enter the surface by a drop.
  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    if (draggingInside.current) return;
    event.preventDefault();
    const html = event.dataTransfer.getData("text/html");
    const plainText = event.dataTransfer.getData("text/plain");
    if (html === "" && plainText === "") return;
    placeCaretAt(event.currentTarget.ownerDocument, event.clientX, event.clientY);
    insertSanitized(event.currentTarget, html, plainText);
    afterInput();
  };

  const format = (command: string, value?: string) => applyFormat(surfaceRef.current, command, value, afterInput);

  const tools = [
    { command: "bold", title: "Fett", active: toolbar.bold, Icon: Bold },
    { command: "italic", title: "Kursiv", active: toolbar.italic, Icon: Italic },
    { command: "underline", title: "Unterstrichen", active: toolbar.underline, Icon: Underline },
  ];

  return (
    <div className="rte">
      <div className="rte-toolbar" aria-hidden="true">
        <select
          className="rte-select"
          title="Schriftart"
          aria-label="Schriftart"
          tabIndex={-1}
          value={toolbar.fontFamily}
          onMouseDown={stopMouseDown}
          onChange={(event) => format("fontName", event.target.value)}
        >
          {EDITOR_FONTS.map((font) => (
            <option key={font.value} value={font.value}>
              {font.label}
            </option>
          ))}
        </select>
        <select
          className="rte-select rte-select-size"
          title="Schriftgröße"
          aria-label="Schriftgröße"
          tabIndex={-1}
          value={toolbar.fontSize}
          onChange={(event) => format("fontSize", event.target.value)}
        >
          {EDITOR_FONT_SIZES.map((size) => (
            <option key={size.value} value={size.value}>
              {size.label}
            </option>
          ))}
        </select>
        <span className="rte-divider" />
        {tools.map(({ command, title, active, Icon }) => (
          <button
            key={command}
            type="button"
            className={active ? "rte-tool is-active" : "rte-tool"}
            title={title}
            aria-pressed={active}
            tabIndex={-1}
            onMouseDown={preventMouseDown}
            onClick={() => format(command)}
          >
            <Icon size={16} aria-hidden="true" />
          </button>
        ))}
      </div>
      <div
        ref={surfaceRef}
        className="rte-surface"
        contentEditable
        suppressContentEditableWarning
        role="textbox"
        aria-multiline="true"
        aria-label="Signaturtext"
        spellCheck={false}
        autoCorrect="off"
        autoCapitalize="off"
        data-gramm="false"
        onInput={afterInput}
        onPaste={onPaste}
        onKeyUp={refreshToolbarState}
        onMouseUp={refreshToolbarState}
        onDragStart={() => {
          draggingInside.current = true;
        }}
        onDragEnd={() => {
          draggingInside.current = false;
        }}
        onDrop={onDrop}
      />
    </div>
  );
});
