import { act, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadEvent, UpdateHandle } from "../frame/shell/updater";
import { installTestBridge, removeTestBridge } from "../frame/shell/testBridge";
import { formatBytes } from "./formatBytes";
import type { Updater } from "../frame/updaterState";
import { UpdateOverlay } from "./UpdateOverlay";
import { updateErrorText } from "./updateErrorText";
import type { UpdaterShell } from "./updateService";
import { useUpdater } from "./useUpdater";

// Clicking through whole pages takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const WINDOWS = { platform: "Win32", userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64)" };
const LINUX = { platform: "Linux x86_64", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" };

// A stand-in for the shell's updater whose answers arrive after a delay of
// the fake clock, as the real ones arrive later as events.
function standInShell() {
  const calls: string[] = [];
  let offered: UpdateHandle | null | Error = null;
  let downloadEvents: DownloadEvent[] = [];
  let downloadFailure: unknown = undefined;
  let installFailure: unknown = undefined;
  const later = <T,>(value: () => T, ms = 100) =>
    new Promise<T>((resolve, reject) =>
      setTimeout(() => {
        try {
          resolve(value());
        } catch (failure) {
          reject(failure);
        }
      }, ms),
    );
  const shell: UpdaterShell = {
    check: vi.fn((timeout: number) => {
      calls.push(`check ${timeout}`);
      const answer = offered; // what the server offers when asked
      return later(() => {
        if (answer instanceof Error) throw answer;
        return answer;
      });
    }),
    download: vi.fn(async (rid: number, onEvent: (event: DownloadEvent) => void) => {
      calls.push(`download ${rid}`);
      for (const event of downloadEvents) await later(() => onEvent(event), 10);
      return later(() => {
        if (downloadFailure !== undefined) throw downloadFailure;
        return 900 + rid;
      });
    }),
    install: vi.fn((rid: number, packageRid: number) => {
      calls.push(`install ${rid} ${packageRid}`);
      return later(() => {
        if (installFailure !== undefined) throw installFailure;
        return null;
      });
    }),
    close: vi.fn((rid: number) => {
      calls.push(`close ${rid}`);
      return Promise.reject(new Error("ignored"));
    }),
    restart: vi.fn(() => {
      calls.push("restart");
      return Promise.resolve(null);
    }),
  };
  return {
    shell,
    calls,
    offer(handle: UpdateHandle | null | Error) {
      offered = handle;
    },
    downloadWith(events: DownloadEvent[], failure?: unknown) {
      downloadEvents = events;
      downloadFailure = failure;
    },
    installFailsWith(failure: unknown) {
      installFailure = failure;
    },
  };
}

const handle = (rid: number, version = "2.2.0"): UpdateHandle => ({ rid, currentVersion: "2.1.6", version });

async function settle(ms = 1000) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function start(stand: ReturnType<typeof standInShell>, version: string | null = "2.1.6") {
  return renderHook(({ v }) => useUpdater(v, stand.shell), { initialProps: { v: version } });
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  removeTestBridge();
});

describe("useUpdater on Windows", () => {
  beforeEach(() => vi.stubGlobal("navigator", WINDOWS));

  it("checks silently once after start; nothing newer ends in idle", async () => {
    const stand = standInShell();
    const { result, rerender } = start(stand);
    expect(result.current.supported).toBe(true);
    expect(result.current.status).toBe("checking");
    expect(result.current.lastCheckWasManual).toBe(false);
    await settle();
    expect(result.current.status).toBe("idle");
    rerender({ v: "2.1.6" });
    await settle();
    expect(stand.calls).toEqual(["check 15000"]);
  });

  it("a manual check that finds nothing ends in not-available", async () => {
    const stand = standInShell();
    const { result } = start(stand);
    await settle();
    act(() => result.current.checkForUpdates(true));
    expect(result.current.status).toBe("checking");
    await settle();
    expect(result.current).toMatchObject({ status: "not-available", nextVersion: null, lastCheckWasManual: true });
  });

  it("offers an update, takes the versions from the handle, and lets the old handle go on the next answer", async () => {
    const stand = standInShell();
    stand.offer({ rid: 5, currentVersion: "2.1.5", version: "2.2.0" });
    const { result } = start(stand, "2.1.6");
    await settle();
    expect(result.current).toMatchObject({ status: "available", currentVersion: "2.1.5", nextVersion: "2.2.0" });

    stand.offer(handle(6, "2.3.0"));
    act(() => result.current.checkForUpdates(true));
    expect(result.current.status).toBe("checking");
    expect(stand.calls).not.toContain("close 5"); // held until the answer arrives
    await settle();
    expect(stand.calls).toContain("close 5");
    expect(result.current).toMatchObject({ status: "available", nextVersion: "2.3.0" });
  });

  it("guards: no second check while one runs, none while downloading; lastCheckWasManual is still set", async () => {
    const stand = standInShell();
    const { result } = start(stand);
    act(() => result.current.checkForUpdates(true));
    expect(result.current.lastCheckWasManual).toBe(true);
    expect(stand.calls).toEqual(["check 15000"]);
    stand.offer(handle(1));
    await settle();
    // The silent check's answer was "nothing": idle, since that check was silent.
    expect(result.current.status).toBe("idle");

    act(() => result.current.checkForUpdates(true));
    await settle();
    expect(result.current.status).toBe("available");
    stand.downloadWith([{ event: "Started", data: { contentLength: 1000 } }]);
    act(() => result.current.installUpdate());
    expect(result.current.status).toBe("downloading");
    act(() => result.current.checkForUpdates(false));
    expect(result.current.lastCheckWasManual).toBe(false);
    expect(stand.calls.filter((call) => call.startsWith("check"))).toHaveLength(2);
  });

  it("a failed silent check ends in error without the dialogue; a manual one shows it", async () => {
    const stand = standInShell();
    stand.offer(new Error("Zeitüberschreitung beim Abruf des Manifests"));
    const { result } = start(stand);
    await settle();
    expect(result.current).toMatchObject({ status: "error", error: "Zeitüberschreitung beim Abruf des Manifests" });
    const { rerender } = render(<UpdateOverlay updater={result.current} />);
    expect(screen.queryByRole("dialog")).toBeNull();

    act(() => result.current.checkForUpdates(true));
    await settle();
    rerender(<UpdateOverlay updater={result.current} />);
    const dialog = screen.getByRole("dialog", { name: "Updatesuche fehlgeschlagen" });
    expect(within(dialog).getByText("Zeitüberschreitung beim Abruf des Manifests")).toBeInTheDocument();
    expect(within(dialog).getAllByRole("button").map((button) => button.textContent)).toEqual([
      "",
      "Schließen",
      "Erneut suchen",
    ]);
  });

  it("downloads with a reported size: percentages rounded, never above 100; installs, then restarts", async () => {
    const stand = standInShell();
    stand.offer(handle(3));
    const { result } = start(stand);
    await settle();
    stand.downloadWith([
      { event: "Started", data: { contentLength: 1000 } },
      { event: "Progress", data: { chunkLength: 125 } },
      { event: "Progress", data: { chunkLength: 500 } },
      { event: "Progress", data: { chunkLength: 500 } },
      { event: "Finished" },
    ]);
    act(() => result.current.installUpdate());
    expect(result.current.progress).toEqual({ downloaded: 0, total: null, percent: null });
    const seen: unknown[] = [];
    for (let step = 0; step < 5; step += 1) {
      await settle(10);
      seen.push(result.current.progress);
    }
    expect(seen).toEqual([
      { downloaded: 0, total: 1000, percent: 0 },
      { downloaded: 125, total: 1000, percent: 13 }, // 12.5 rounds up
      { downloaded: 625, total: 1000, percent: 63 },
      { downloaded: 1125, total: 1000, percent: 100 },
      { downloaded: 1000, total: 1000, percent: 100 },
    ]);
    await settle(100);
    expect(result.current.status).toBe("installing");
    await settle(100);
    expect(result.current.status).toBe("installed");
    expect(stand.calls.slice(-3)).toEqual(["download 3", "install 3 903", "restart"]);
  });

  it("downloads without a reported size: bytes counted, no percentage", async () => {
    const stand = standInShell();
    stand.offer(handle(3));
    const { result } = start(stand);
    await settle();
    stand.downloadWith([
      { event: "Started", data: { contentLength: null } },
      { event: "Progress", data: { chunkLength: 4000 } },
      { event: "Finished" },
    ]);
    act(() => result.current.installUpdate());
    await settle(10);
    expect(result.current.progress).toEqual({ downloaded: 0, total: null, percent: null });
    await settle(10);
    await settle(10);
    expect(result.current.progress).toEqual({ downloaded: 4000, total: null, percent: null });
  });

  it("a failed download keeps the held update, versions and progress", async () => {
    const stand = standInShell();
    stand.offer(handle(3));
    const { result } = start(stand);
    await settle();
    stand.downloadWith([{ event: "Started", data: { contentLength: 50 } }], "Die Signatur des Updates ist ungültig.");
    act(() => result.current.installUpdate());
    await settle();
    expect(result.current).toMatchObject({
      status: "error",
      error: "Die Signatur des Updates ist ungültig.",
      nextVersion: "2.2.0",
      progress: { downloaded: 0, total: 50, percent: 0 },
      lastCheckWasManual: false,
    });
    // The update is still held: a second try downloads it again.
    stand.downloadWith([]);
    act(() => result.current.installUpdate());
    await settle();
    expect(result.current.status).toBe("installed");
  });

  it("install without a held update, and dismiss letting the update go", async () => {
    const stand = standInShell();
    stand.offer(handle(8));
    const { result } = start(stand);
    await settle();
    act(() => result.current.dismissUpdate());
    expect(result.current).toMatchObject({ status: "idle", nextVersion: null, error: null, progress: null });
    expect(stand.calls).toContain("close 8");
    act(() => result.current.installUpdate());
    expect(result.current).toMatchObject({ status: "error", error: "Es wurde kein Update zum Installieren gefunden." });
  });

  it("takes the version from App when it arrives, and lets a held update go when it ends", async () => {
    const stand = standInShell();
    const { result, rerender, unmount } = start(stand, null);
    expect(result.current.currentVersion).toBeNull();
    rerender({ v: "2.1.6" });
    expect(result.current.currentVersion).toBe("2.1.6");
    rerender({ v: "" });
    expect(result.current.currentVersion).toBe("2.1.6");
    stand.offer(handle(4));
    await settle();
    act(() => result.current.checkForUpdates(true));
    await settle();
    unmount();
    expect(stand.calls).toContain("close 4");
  });

  it("reaches the shell's updater and restart_app through the bridge", async () => {
    const bridge = installTestBridge((name, args) => {
      if (name === "plugin:updater|check") return handle(11);
      if (name === "plugin:updater|download") {
        bridge.fire(args.onEvent as number, { event: "Started", data: { contentLength: 10 } });
        bridge.fire(args.onEvent as number, { event: "Progress", data: { chunkLength: 10 } });
        bridge.fire(args.onEvent as number, { event: "Finished" });
        return { rid: 12 };
      }
      return null;
    });
    const { result } = renderHook(() => useUpdater("2.1.6"));
    await settle();
    expect(result.current.status).toBe("available");
    act(() => result.current.installUpdate());
    await settle();
    expect(result.current.status).toBe("installed");
    expect(bridge.callNames()).toEqual([
      "plugin:updater|check",
      "plugin:updater|download",
      "plugin:updater|install",
      "restart_app",
    ]);
    expect(bridge.calls[0].args).toEqual({ timeout: 15000 });
  });
});

describe("useUpdater where updates are not supported", () => {
  beforeEach(() => vi.stubGlobal("navigator", LINUX));

  it("runs no silent check; a manual one fails with the platform text, again on each try", async () => {
    const stand = standInShell();
    const { result } = start(stand);
    await settle();
    expect(result.current).toMatchObject({ supported: false, status: "idle", lastCheckWasManual: false });
    act(() => result.current.checkForUpdates(false));
    expect(result.current.status).toBe("idle");
    for (let attempt = 0; attempt < 2; attempt += 1) {
      act(() => result.current.checkForUpdates(true));
      expect(result.current).toMatchObject({
        status: "error",
        error: "Die Updatesuche ist aktuell nur unter Windows aktiv.",
        lastCheckWasManual: true,
      });
    }
    expect(stand.calls).toEqual([]);
  });

  it("offers only closing in the dialogue, as searching again cannot help", async () => {
    const stand = standInShell();
    const { result } = start(stand);
    await settle();
    act(() => result.current.checkForUpdates(true));
    const { rerender } = render(<UpdateOverlay updater={result.current} />);
    const dialog = screen.getByRole("dialog", { name: "Updatesuche fehlgeschlagen" });
    expect(within(dialog).getByText("Die Updatesuche ist aktuell nur unter Windows aktiv.")).toBeInTheDocument();
    expect(within(dialog).getAllByRole("button").map((button) => button.getAttribute("aria-label") ?? button.textContent)).toEqual([
      "Update-Meldung schließen",
      "Schließen",
    ]);
    act(() => fireEvent.click(within(dialog).getByRole("button", { name: "Schließen" })));
    expect(result.current.status).toBe("idle");
    rerender(<UpdateOverlay updater={result.current} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

function updaterIn(state: Partial<Updater>): Updater {
  return {
    supported: true,
    status: "idle",
    currentVersion: "2.1.6",
    nextVersion: "2.2.0",
    error: null,
    progress: null,
    lastCheckWasManual: false,
    checkForUpdates: vi.fn(),
    installUpdate: vi.fn(),
    dismissUpdate: vi.fn(),
    ...state,
  };
}

describe("UpdateOverlay", () => {
  it.each<[Partial<Updater>, boolean]>([
    [{ status: "idle" }, false],
    [{ status: "checking" }, false],
    [{ status: "not-available" }, false],
    [{ status: "available" }, true],
    [{ status: "downloading" }, true],
    [{ status: "installing" }, true],
    [{ status: "installed" }, true],
    [{ status: "error", lastCheckWasManual: false }, false],
    [{ status: "error", lastCheckWasManual: true }, true],
  ])("is shown for %j: %s", (state, shown) => {
    render(<UpdateOverlay updater={updaterIn(state)} />);
    expect(screen.queryByRole("dialog") !== null).toBe(shown);
  });

  it("offers the update with its versions and both buttons", async () => {
    vi.useRealTimers();
    const updater = updaterIn({ status: "available", currentVersion: null });
    render(<UpdateOverlay updater={updater} />);
    const dialog = screen.getByRole("dialog", { name: "Update verfügbar" });
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(dialog.parentElement).toHaveClass("update-overlay");
    expect(within(dialog).getByText("Version aktuell kann auf Version 2.2.0 aktualisiert werden.")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Update installieren" }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Später" }));
    await userEvent.click(within(dialog).getByRole("button", { name: "Update-Meldung schließen" }));
    expect(updater.installUpdate).toHaveBeenCalledTimes(1);
    expect(updater.dismissUpdate).toHaveBeenCalledTimes(2);
  });

  it.each<[Partial<Updater>, string, string, string]>([
    [{ status: "downloading", progress: { downloaded: 0, total: 1000, percent: 0 } }, "Download läuft", "0 %", "0%"],
    [{ status: "downloading", progress: { downloaded: 5_400_000, total: null, percent: null } }, "Download läuft", "5.1 MB geladen", "12%"],
    [{ status: "installing", progress: { downloaded: 512, total: null, percent: null } }, "Installation läuft", "1 KB geladen", "12%"],
    [{ status: "installing", progress: { downloaded: 10, total: 10, percent: 100 } }, "Installation läuft", "100 %", "100%"],
  ])("while busy (%j) shows %s, %s and a bar of %s, without close button or actions", (state, line, amount, width) => {
    render(<UpdateOverlay updater={updaterIn(state)} />);
    const dialog = screen.getByRole("dialog", { name: "Update verfügbar" });
    expect(within(dialog).queryAllByRole("button")).toEqual([]);
    expect(within(dialog).getByText(line)).toBeInTheDocument();
    expect(within(dialog).getByText(amount)).toBeInTheDocument();
    const track = dialog.querySelector(".update-progress-track");
    expect(track).toHaveAttribute("aria-hidden", "true");
    expect((track?.firstElementChild as HTMLElement).style.width).toBe(width);
  });
});

describe("formatBytes and updateErrorText", () => {
  it.each([
    [0, "0 KB"],
    [512, "1 KB"],
    [511, "0 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [1024 * 1024, "1.0 MB"],
    [5_400_000, "5.1 MB"],
  ])("formatBytes(%d) is %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each<[unknown, string]>([
    [new Error(" Netzwerkfehler "), " Netzwerkfehler "],
    [new Error("   "), "Die Updatesuche konnte nicht abgeschlossen werden."],
    ["Zeitüberschreitung", "Zeitüberschreitung"],
    ["  ", "Die Updatesuche konnte nicht abgeschlossen werden."],
    [{ message: "kein Error-Objekt" }, "Die Updatesuche konnte nicht abgeschlossen werden."],
    [null, "Die Updatesuche konnte nicht abgeschlossen werden."],
  ])("updateErrorText(%j) is %j", (failure, text) => {
    expect(updateErrorText(failure)).toBe(text);
  });
});
