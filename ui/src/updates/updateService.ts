// The update service: asks the shell's updater for a newer version, downloads
// and installs it, and holds the state of all that. Kept apart from React so
// that its rules can be followed step by step.
import type { DownloadEvent, UpdateHandle } from "../frame/shell/updater";
import type { UpdateProgress, UpdateStatus } from "../frame/updaterState";
import { updateErrorText } from "./updateErrorText";

export const CHECK_TIMEOUT_MS = 15_000;
export const NOT_SUPPORTED_TEXT = "Die Updatesuche ist aktuell nur unter Windows aktiv.";
export const NOTHING_TO_INSTALL_TEXT = "Es wurde kein Update zum Installieren gefunden.";

// What the service needs of the shell and the program.
export interface UpdaterShell {
  check(timeoutMs: number): Promise<UpdateHandle | null>;
  download(rid: number, onEvent: (event: DownloadEvent) => void): Promise<number>;
  install(rid: number, packageRid: number): Promise<unknown>;
  close(rid: number): Promise<unknown>;
  restart(): Promise<unknown>;
}

export interface UpdateState {
  supported: boolean;
  status: UpdateStatus;
  currentVersion: string | null;
  nextVersion: string | null;
  error: string | null;
  progress: UpdateProgress | null;
  lastCheckWasManual: boolean;
}

export class UpdateService {
  private state: UpdateState;
  private readonly listeners = new Set<() => void>();
  private held: UpdateHandle | null = null;
  private checkRunning = false;
  private downloadedBytes = 0;
  private silentCheckDone = false;

  constructor(
    private readonly shell: UpdaterShell,
    supported: boolean,
    currentVersion: string | null,
  ) {
    this.state = {
      supported,
      status: "idle",
      currentVersion,
      nextVersion: null,
      error: null,
      progress: null,
      lastCheckWasManual: false,
    };
  }

  getState = (): UpdateState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(change: Partial<UpdateState>): void {
    this.state = { ...this.state, ...change };
    this.listeners.forEach((listener) => listener());
  }

  // The version that App learnt from the program; an empty one is ignored.
  setCurrentVersion(version: string | null): void {
    if (version === null || version === "" || version === this.state.currentVersion) return;
    this.set({ currentVersion: version });
  }

  // The silent check after start: once per service, and only where updates
  // are supported.
  startSilentCheck(): void {
    if (this.silentCheckDone || !this.state.supported) return;
    this.silentCheckDone = true;
    void this.checkForUpdates(false);
  }

  checkForUpdates = async (manual = false): Promise<void> => {
    this.set({ lastCheckWasManual: manual });
    if (!this.state.supported) {
      if (manual) this.set({ status: "error", error: NOT_SUPPORTED_TEXT });
      return;
    }
    if (this.checkRunning || this.state.status === "downloading" || this.state.status === "installing") return;
    this.checkRunning = true;
    this.set({ status: "checking", error: null, progress: null });
    try {
      const offered = await this.shell.check(CHECK_TIMEOUT_MS);
      this.releaseHeld();
      if (offered === null || offered === undefined) {
        this.set({ status: manual ? "not-available" : "idle", nextVersion: null });
      } else {
        this.held = offered;
        this.set({
          status: "available",
          currentVersion: offered.currentVersion,
          nextVersion: offered.version,
        });
      }
    } catch (failure) {
      this.set({ status: "error", error: updateErrorText(failure) });
    } finally {
      this.checkRunning = false;
    }
  };

  installUpdate = async (): Promise<void> => {
    const update = this.held;
    if (update === null) {
      this.set({ status: "error", error: NOTHING_TO_INSTALL_TEXT });
      return;
    }
    this.downloadedBytes = 0;
    this.set({ status: "downloading", error: null, progress: { downloaded: 0, total: null, percent: null } });
    try {
      const packageRid = await this.shell.download(update.rid, (event) => this.onDownloadEvent(event));
      this.set({ status: "installing" });
      await this.shell.install(update.rid, packageRid);
      this.set({ status: "installed" });
      await this.shell.restart();
    } catch (failure) {
      this.set({ status: "error", error: updateErrorText(failure) });
    }
  };

  dismissUpdate = (): void => {
    this.releaseHeld();
    this.set({ status: "idle", nextVersion: null, error: null, progress: null });
  };

  // The service goes away: the held update is let go.
  dispose(): void {
    this.releaseHeld();
  }

  private onDownloadEvent(event: DownloadEvent): void {
    const previous = this.state.progress;
    const previousTotal = previous?.total ?? null;
    if (event.event === "Started") {
      this.downloadedBytes = 0;
      const total = event.data?.contentLength ?? null;
      this.set({ progress: { downloaded: 0, total, percent: total ? 0 : null } });
    } else if (event.event === "Progress") {
      this.downloadedBytes += event.data?.chunkLength ?? 0;
      const percent = previousTotal ? Math.min(100, Math.round((this.downloadedBytes / previousTotal) * 100)) : null;
      this.set({ progress: { downloaded: this.downloadedBytes, total: previousTotal, percent } });
    } else {
      this.set({
        progress: {
          downloaded: previousTotal ?? this.downloadedBytes,
          total: previousTotal,
          percent: previousTotal ? 100 : null,
        },
      });
    }
  }

  private releaseHeld(): void {
    const update = this.held;
    this.held = null;
    if (update !== null) this.shell.close(update.rid).catch(() => undefined);
  }
}
