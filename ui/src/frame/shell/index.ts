export { BRIDGE_MISSING_TEXT, invoke, registerCallback, unregisterCallback } from "./bridge";
export type { KaveloBridge } from "./bridge";
export { openDialog, saveDialog } from "./dialogs";
export type { DialogFilter, OpenDialogOptions, SaveDialogOptions } from "./dialogs";
export { listen, subscribeDragDrop } from "./events";
export type { DragDropEvent, DropPosition, ShellEvent, Unsubscribe } from "./events";
export { openUrl, revealItemInDir } from "./opener";
export { checkUpdate, closeResource, downloadUpdate, installUpdate } from "./updater";
export type { DownloadEvent, UpdateHandle } from "./updater";
