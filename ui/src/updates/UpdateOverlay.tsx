import type { Updater } from "./types";

// Stand-in for the update dialogue until it is built: draws nothing.
export function UpdateOverlay(_props: { updater: Updater }) {
  return null;
}
