// The update service as App holds it: one instance for the whole run, with
// the silent check right after the page was first shown.
import { useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { isWindowsPlatform } from "../frame/commands/platform";
import { invoke } from "../frame/shell/bridge";
import { checkUpdate, closeResource, downloadUpdate, installUpdate } from "../frame/shell/updater";
import type { Updater } from "../frame/updaterState";
import { UpdateService, type UpdaterShell } from "./updateService";

export const shellUpdater: UpdaterShell = {
  check: checkUpdate,
  download: downloadUpdate,
  install: installUpdate,
  close: closeResource,
  restart: () => invoke<null>("restart_app"),
};

export function useUpdater(currentVersion: string | null, shell: UpdaterShell = shellUpdater): Updater {
  const service = useRef<UpdateService | null>(null);
  if (service.current === null) service.current = new UpdateService(shell, isWindowsPlatform(), currentVersion);
  const current = service.current;
  const state = useSyncExternalStore(current.subscribe, current.getState);

  useEffect(() => {
    current.setCurrentVersion(currentVersion);
  }, [current, currentVersion]);

  useEffect(() => {
    current.startSilentCheck();
    return () => current.dispose();
  }, [current]);

  return useMemo<Updater>(
    () => ({
      ...state,
      checkForUpdates: (manual = false) => void current.checkForUpdates(manual),
      installUpdate: () => void current.installUpdate(),
      dismissUpdate: current.dismissUpdate,
    }),
    [state, current],
  );
}
