// Stand-in for the update service until it is built: it holds the version
// and never looks for updates.
import { useMemo } from "react";
import { isWindowsPlatform } from "../frame/commands/platform";
import type { Updater } from "./types";

const nothing = () => undefined;

export function useUpdater(currentVersion: string | null): Updater {
  return useMemo<Updater>(
    () => ({
      supported: isWindowsPlatform(),
      status: "idle",
      currentVersion,
      nextVersion: null,
      error: null,
      progress: null,
      lastCheckWasManual: false,
      checkForUpdates: nothing,
      installUpdate: nothing,
      dismissUpdate: nothing,
    }),
    [currentVersion],
  );
}
