// The shell's native file dialogs.
import { invoke } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title: string;
  multiple: boolean;
  directory: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface SaveDialogOptions {
  title: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

// null when cancelled; one path, or a list of paths when `multiple`.
export function openDialog(options: OpenDialogOptions): Promise<unknown> {
  return invoke<unknown>("plugin:dialog|open", { options });
}

// null when cancelled, else the chosen path.
export function saveDialog(options: SaveDialogOptions): Promise<unknown> {
  return invoke<unknown>("plugin:dialog|save", { options });
}
