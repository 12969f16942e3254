// The update service's state as App hands it to the settings page and the
// update overlay. It lives in the frame because both features read it.

export type UpdateStatus =
  | "idle"
  | "checking"
  | "not-available"
  | "available"
  | "downloading"
  | "installing"
  | "installed"
  | "error";

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number | null;
}

export interface Updater {
  supported: boolean;
  status: UpdateStatus;
  currentVersion: string | null;
  nextVersion: string | null;
  error: string | null;
  progress: UpdateProgress | null;
  lastCheckWasManual: boolean;
  checkForUpdates: (manual?: boolean) => void;
  installUpdate: () => void;
  dismissUpdate: () => void;
}
