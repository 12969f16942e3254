// The shell's updater: check, download with progress, install, release.
import { invoke, registerCallback, unregisterCallback } from "./bridge";

export interface UpdateHandle {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

// null when the server offers no newer version.
export function checkUpdate(timeoutMs: number): Promise<UpdateHandle | null> {
  return invoke<UpdateHandle | null>("plugin:updater|check", { timeout: timeoutMs });
}

// Resolves with the package's handle once it is downloaded and its signature
// verified.
export async function downloadUpdate(rid: number, onEvent: (event: DownloadEvent) => void): Promise<number> {
  const callbackId = registerCallback((value) => onEvent(value as DownloadEvent));
  try {
    const answer = await invoke<{ rid: number }>("plugin:updater|download", { rid, onEvent: callbackId });
    return answer.rid;
  } finally {
    unregisterCallback(callbackId);
  }
}

export function installUpdate(rid: number, packageRid: number): Promise<null> {
  return invoke<null>("plugin:updater|install", { rid, packageRid });
}

// Releases a handle of the shell (update or downloaded package).
export function closeResource(rid: number): Promise<null> {
  return invoke<null>("plugin:resources|close", { rid });
}
