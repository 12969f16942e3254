export { EDITOR_FONTS, EDITOR_FONT_SIZES } from "./editorOptions";
export type { EditorOption, ToolbarState } from "./editorOptions";
export { applyFormat, readToolbarState } from "./formatting";
export { layoutLeaders } from "./layoutLeaders";
export { RichTextEditor } from "./RichTextEditor";
export type { RichTextEditorProps } from "./RichTextEditor";
export { sanitizePastedHtml } from "./sanitizePastedHtml";
