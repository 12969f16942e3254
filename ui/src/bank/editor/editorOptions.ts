// The choices of the editor's (hidden) toolbar.

export interface EditorOption {
  label: string;
  value: string;
}

export const EDITOR_FONTS: readonly EditorOption[] = [
  { label: "Times New Roman", value: '"Times New Roman", Times, serif' },
  { label: "Arial", value: "Arial, Helvetica, sans-serif" },
  { label: "Courier New", value: '"Courier New", Courier, monospace' },
];

export const EDITOR_FONT_SIZES: readonly EditorOption[] = [
  { label: "8 pt", value: "1" },
  { label: "10 pt", value: "2" },
  { label: "12 pt", value: "3" },
  { label: "14 pt", value: "4" },
  { label: "18 pt", value: "5" },
  { label: "24 pt", value: "6" },
  { label: "36 pt", value: "7" },
];

export interface ToolbarState {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  fontFamily: string;
  fontSize: string;
}

export const INITIAL_TOOLBAR_STATE: ToolbarState = {
  bold: false,
  italic: false,
  underline: false,
  fontFamily: EDITOR_FONTS[0].value,
  fontSize: "3",
};
