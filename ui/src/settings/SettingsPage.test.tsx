import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createRef } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DiagnosticsReport, Notar, Settings } from "../frame/commands/types";
import { installTestBridge, removeTestBridge, type BridgeHandler } from "../frame/shell/testBridge";
import { ThemeProvider } from "../theme";
import type { Updater } from "../frame/updaterState";
import { contactEntries } from "./contacts";
import { SettingsPage } from "./SettingsPage";
import type { SettingsHandle } from "./types";

// Clicking through whole pages takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

afterEach(() => {
  removeTestBridge();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const anna: Notar = {
  id: "n1",
  titel: "Dr.",
  vorname: "Anna",
  nachname: "Berger",
  zusatz: "",
  isSubstitute: false,
  substitutesFor: [],
};

function settingsWith(change: Partial<Settings> = {}): Settings {
  return {
    defaultSaveDir: "/home/kanzlei/Downloads",
    pdfTextSaveDir: "/home/kanzlei/Text",
    pdfMergeSaveDir: "/home/kanzlei/Merge",
    documentSaveDir: "/home/kanzlei/Vertraege",
    notaries: [anna],
    notaryDefaultsRemoved: true,
    coreNotariesSeeded: true,
    relations: [],
    integrations: { pdfTextSignatureApp: "cyberdocGenius", documentTextProfile: "kanzleiRoles" },
    ...change,
  };
}

const idleUpdater: Updater = {
  supported: false,
  status: "idle",
  currentVersion: "2.1.6",
  nextVersion: null,
  error: null,
  progress: null,
  lastCheckWasManual: false,
  checkForUpdates: vi.fn(),
  installUpdate: vi.fn(),
  dismissUpdate: vi.fn(),
};

const report: DiagnosticsReport = {
  checkedAt: "2025-01-05T13:03:09Z",
  checks: [
    { id: "internet", label: "Internet", status: "error", message: "Nicht erreichbar · Could not resolve host", latencyMs: 3 },
    { id: "pdfA", label: "PDF/A-Konverter", status: "ok", message: "Ghostscript gefunden: /usr/bin/gs (v10.0.0)", latencyMs: null },
    { id: "updates", label: "Software-Updates", status: "unknown", message: "?", latencyMs: null },
  ],
};

function renderSettings(handler: BridgeHandler, updater: Updater = idleUpdater) {
  const bridge = installTestBridge(handler);
  const handle = createRef<SettingsHandle>();
  const nest = vi.fn();
  const view = render(
    <ThemeProvider>
      <SettingsPage ref={handle} updater={updater} onNestChange={nest} />
    </ThemeProvider>,
  );
  const back = () => {
    let moved = false;
    act(() => {
      moved = handle.current!.goBack();
    });
    return moved;
  };
  return { bridge, nest, back, view };
}

const heading = () => screen.getByRole("heading", { level: 1 }).textContent;

describe("SettingsPage", () => {
  it("walks the sub-pages and back, telling App whether a sub-page is open", async () => {
    const user = userEvent.setup({ delay: null });
    const { nest, back, bridge, view } = renderSettings((name) => (name === "get_settings" ? settingsWith() : report));
    expect(nest.mock.calls).toEqual([[false]]);
    expect(heading()).toBe("Einstellungen");
    const main = view.container.querySelector("main")!;

    for (const [row, title] of [
      ["Kontakt", "Kontakt"],
      ["System & Verbindungen", "System & Verbindungen"],
      ["Stammdaten", "Stammdaten"],
    ]) {
      main.scrollTop = 300;
      await user.click(screen.getByRole("button", { name: new RegExp(`^${row}`) }));
      expect(heading()).toBe(title);
      expect(main.scrollTop).toBe(0);
      if (row !== "Stammdaten") {
        expect(back()).toBe(true);
        expect(heading()).toBe("Einstellungen");
      }
    }
    await user.click(screen.getByRole("button", { name: /^Notare/ }));
    expect(heading()).toBe("Notare");
    await user.click(screen.getByRole("button", { name: "Dr. Anna Berger" }));
    expect(heading()).toBe("Notar bearbeiten");
    expect(back()).toBe(true);
    expect(heading()).toBe("Notare");
    expect(back()).toBe(true);
    expect(back()).toBe(true);
    expect(heading()).toBe("Einstellungen");
    expect(back()).toBe(false);
    expect(heading()).toBe("Einstellungen");
    expect(nest.mock.calls.map(([nested]) => nested)).toEqual([
      false, true, false, true, false, true, true, true, true, true, false,
    ]);
    expect(bridge.callNames().filter((name) => name === "get_connectivity_diagnostics")).toHaveLength(1);
    view.unmount();
    expect(nest).toHaveBeenLastCalledWith(false);
  });

  it("shows the folders, loading text before the settings, and changes one through the folder dialog", async () => {
    const user = userEvent.setup({ delay: null });
    let answerSettings: (value: Settings) => void = () => undefined;
    const { bridge } = renderSettings((name, args) => {
      if (name === "get_settings") return new Promise<Settings>((resolve) => (answerSettings = resolve));
      if (name === "plugin:dialog|open") return args.options && (bridge.calls.length > 3 ? null : "/srv/akten");
      if (name === "set_save_dir") return settingsWith({ pdfMergeSaveDir: String(args.path) });
      throw `unexpected ${name}`;
    });
    expect(screen.getAllByText("Wird geladen…")).toHaveLength(3);
    await act(async () => answerSettings(settingsWith()));
    expect(await screen.findByText("/home/kanzlei/Merge")).toBeInTheDocument();

    const mergeRow = screen.getByText("PDFs zusammenführen").closest(".settings-row") as HTMLElement;
    await user.click(within(mergeRow).getByRole("button", { name: "Auswählen" }));
    await act(() => bridge.idle());
    expect(within(mergeRow).getByText("/srv/akten")).toBeInTheDocument();
    expect(bridge.calls.slice(1)).toEqual([
      { name: "plugin:dialog|open", args: { options: { title: "Speicherordner auswählen", directory: true, multiple: false } } },
      { name: "set_save_dir", args: { kind: "pdfMerge", path: "/srv/akten" } },
    ]);
    // Cancelled: nothing changes, no command, no message.
    await user.click(within(mergeRow).getByRole("button", { name: "Auswählen" }));
    await act(() => bridge.idle());
    expect(bridge.callNames().filter((name) => name === "plugin:dialog|open")).toHaveLength(2);
    expect(bridge.callNames().filter((name) => name === "set_save_dir")).toHaveLength(1);
    expect(within(mergeRow).getByText("/srv/akten")).toBeInTheDocument();
    expect(document.querySelector(".error-message")).toBeNull();
  });

  it("shows the folder check's sentence in the row of that folder and keeps the old path", async () => {
    const user = userEvent.setup({ delay: null });
    const shown: Element[] = [];
    Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
      shown.push(this);
    });
    try {
      const { bridge } = renderSettings((name, args) => {
        if (name === "get_settings") return settingsWith();
        if (name === "plugin:dialog|open") return "/root/geheim";
        if (name === "set_save_dir" && args.kind === "pdfMerge") return settingsWith({ pdfMergeSaveDir: "/srv/akten" });
        throw "Der Ordner ist nicht beschreibbar: /root/geheim";
      });
      await screen.findByText("/home/kanzlei/Text");
      const row = (title: string) => screen.getByText(title).closest(".settings-row") as HTMLElement;
      const sentence = "Der Ordner ist nicht beschreibbar: /root/geheim";
      for (const title of ["PDF mit Text", "Verträge"]) {
        await user.click(within(row(title)).getByRole("button", { name: "Auswählen" }));
        await act(() => bridge.idle());
        const message = within(row(title)).getByRole("alert");
        expect(message).toHaveTextContent(sentence);
        expect(message).toHaveClass("settings-error-code");
        expect(shown.at(-1)).toBe(message);
        // Told once, in its row only: not below the last row, not at the other folders.
        expect(screen.getAllByText(sentence)).toHaveLength(1);
        expect(document.querySelector(".error-message")).toBeNull();
      }
      expect(within(row("PDF mit Text")).getByText("/home/kanzlei/Text")).toBeInTheDocument();
      expect(within(row("Verträge")).getByText("/home/kanzlei/Vertraege")).toBeInTheDocument();
      // The next choice clears the message; a successful one shows the new path.
      await user.click(within(row("PDFs zusammenführen")).getByRole("button", { name: "Auswählen" }));
      await act(() => bridge.idle());
      expect(screen.queryByText(sentence)).toBeNull();
      expect(within(row("PDFs zusammenführen")).getByText("/srv/akten")).toBeInTheDocument();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("brings the error line into view when it appears below the sub-page", async () => {
    const user = userEvent.setup({ delay: null });
    const shown: Element[] = [];
    Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
      shown.push(this);
    });
    try {
      renderSettings((name) => {
        if (name === "get_settings") return settingsWith();
        throw "Diagnose nicht möglich.";
      });
      await user.click(screen.getByRole("button", { name: /^System & Verbindungen/ }));
      const line = await screen.findByText("Diagnose nicht möglich.");
      expect(line).toHaveClass("error-message");
      expect(shown).toEqual([line]);
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("changes the theme at once and offers the update check", async () => {
    const user = userEvent.setup({ delay: null });
    const updater = { ...idleUpdater, supported: true, status: "error" as const, error: "Keine Verbindung", checkForUpdates: vi.fn() };
    renderSettings(() => settingsWith(), updater);
    await user.selectOptions(screen.getByRole("combobox", { name: "Theme auswählen" }), "dark");
    expect(document.documentElement).toHaveAttribute("data-theme", "dark");
    const row = screen.getByText("Updates").closest(".settings-row") as HTMLElement;
    expect(within(row).getByText("Die Updatesuche konnte nicht abgeschlossen werden.")).toBeInTheDocument();
    expect(within(row).getByText("Keine Verbindung")).toHaveClass("settings-error-code");
    await user.click(within(row).getByRole("button", { name: "Nach Updates suchen" }));
    expect(updater.checkForUpdates).toHaveBeenCalledWith(true);
  });

  it.each(["checking", "downloading", "installing"] as const)("disables the update button while %s", (status) => {
    renderSettings(() => settingsWith(), { ...idleUpdater, supported: true, status });
    expect(screen.getByRole("button", { name: "Nach Updates suchen" })).toBeDisabled();
  });

  it("runs the diagnostics on every visit and keeps the earlier report while reloading", async () => {
    const user = userEvent.setup({ delay: null });
    let answer: (value: DiagnosticsReport) => void = () => undefined;
    const { back, bridge } = renderSettings((name) =>
      name === "get_settings" ? settingsWith() : new Promise<DiagnosticsReport>((resolve) => (answer = resolve)),
    );
    await user.click(screen.getByRole("button", { name: /^System & Verbindungen/ }));
    expect(screen.getByText("Diagnose läuft…")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Aktualisieren" })).toBeDisabled();
    answer(report);
    await act(() => bridge.idle());
    const rows = Array.from(document.querySelectorAll(".diagnostic-row")).map((row) => row.getAttribute("data-check-id"));
    expect(rows).toEqual(["internet", "pdfA", "updates"]);
    const unknownDot = document.querySelector('[data-check-id="updates"] .status-dot');
    expect(unknownDot).toHaveClass("status-dot-unknown");
    expect(unknownDot).toHaveAttribute("title", "Unbekannt");
    expect(screen.getByText("Zuletzt geprüft")).toBeInTheDocument();
    const legend = document.querySelector(".diagnostics-legend")!;
    expect(legend.textContent).toBe(" OK Eingeschränkt Fehler");

    back();
    await user.click(screen.getByRole("button", { name: /^System & Verbindungen/ }));
    // The second run is under way; the page shows no stale loading row.
    expect(screen.getByRole("button", { name: "Aktualisieren" })).toBeDisabled();
    answer({ checkedAt: "", checks: [] });
    await act(() => bridge.idle());
    expect(document.querySelectorAll(".diagnostic-row")).toHaveLength(0);
    expect(screen.getByText("—")).toBeInTheDocument();
  });

  it("copies an address and shows the toast for two seconds", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(() => Promise.resolve());
    vi.stubGlobal("navigator", { ...navigator, language: "de-AT", clipboard: { writeText } });
    renderSettings(() => settingsWith());
    fireEvent.click(screen.getByRole("button", { name: /^Kontakt/ }));
    const first = contactEntries[0];
    const button = screen.getByRole("button", { name: `${first.email} kopieren` });
    expect(button).toHaveAttribute("title", "In die Zwischenablage kopiert");
    expect(document.querySelectorAll(".contact-list .settings-row")).toHaveLength(contactEntries.length);
    await act(async () => {
      fireEvent.click(button);
    });
    expect(writeText).toHaveBeenCalledWith(first.email);
    expect(screen.getByRole("status")).toHaveTextContent("In die Zwischenablage kopiert");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1999);
    });
    expect(screen.queryByRole("status")).not.toBeNull();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(screen.queryByRole("status")).toBeNull();
  });
});

describe("notary management", () => {
  function notaryBackend(initial: Notar[]) {
    let notaries = [...initial];
    return (name: string, args: Record<string, unknown>) => {
      if (name === "get_settings") return settingsWith({ notaries });
      if (name === "add_notar") {
        const input = args.notar as Omit<Notar, "id">;
        if (input.isSubstitute && !notaries.some((n) => !n.isSubstitute))
          throw "Bitte ordnen Sie dem Substituten mindestens einen vorhandenen normalen Notar zu.";
        notaries = [...notaries, { id: `n${notaries.length + 2}`, ...input }];
        return settingsWith({ notaries });
      }
      if (name === "update_notar") {
        const notar = args.notar as Notar;
        notaries = notaries.map((n) => (n.id === notar.id ? notar : n));
        return settingsWith({ notaries });
      }
      if (name === "delete_notar") {
        notaries = notaries.filter((n) => n.id !== args.id);
        return settingsWith({ notaries });
      }
      throw `unexpected ${name}`;
    };
  }

  async function openList(user: ReturnType<typeof userEvent.setup>) {
    await user.click(screen.getByRole("button", { name: /^Stammdaten/ }));
    await user.click(screen.getByRole("button", { name: /^Notare/ }));
  }

  it("creates a notary from an empty list; the last name decides whether it can be saved", async () => {
    const user = userEvent.setup({ delay: null });
    const { bridge } = renderSettings(notaryBackend([]));
    await openList(user);
    expect(screen.getByText("Keine Notare vorhanden")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Notar anlegen" }));
    expect(heading()).toBe("Notar anlegen");
    const create = screen.getByRole("button", { name: "Anlegen" });
    expect(create).toBeDisabled();
    expect(screen.queryByRole("button", { name: "Löschen" })).toBeNull();
    await user.type(screen.getByRole("textbox", { name: "Nachname" }), "   ");
    expect(create).toBeDisabled();
    await user.type(screen.getByRole("textbox", { name: "Titel" }), "Mag.");
    await user.type(screen.getByRole("textbox", { name: "Vorname" }), "Eva");
    await user.type(screen.getByRole("textbox", { name: "Nachgestellter Namenszusatz" }), " LL.M. ");
    await user.clear(screen.getByRole("textbox", { name: "Nachname" }));
    await user.type(screen.getByRole("textbox", { name: "Nachname" }), "Huber ");
    await user.click(create);
    await act(() => bridge.idle());
    expect(bridge.calls.find((call) => call.name === "add_notar")?.args).toEqual({
      notar: { titel: "Mag.", vorname: "Eva", nachname: "Huber ", zusatz: " LL.M. ", isSubstitute: false, substitutesFor: [] },
    });
    expect(await screen.findByRole("button", { name: "Mag. Eva Huber, LL.M." })).toBeInTheDocument();
    expect(heading()).toBe("Notare");
  });

  it("edits a stored notary, sending its substitutes unchanged, and deletes one at once", async () => {
    const user = userEvent.setup({ delay: null });
    const substitute: Notar = { ...anna, id: "s1", titel: "", vorname: "Paul", nachname: "Weiss", isSubstitute: true, substitutesFor: ["n1"] };
    const { bridge } = renderSettings(notaryBackend([anna, substitute]));
    await openList(user);
    await user.click(screen.getByRole("button", { name: "Paul Weiss" }));
    expect(screen.getByRole("combobox", { name: "Funktion" })).toHaveValue("substitute");
    await user.type(screen.getByRole("textbox", { name: "Titel" }), "MMag.");
    await user.click(screen.getByRole("button", { name: "Änderungen speichern" }));
    await act(() => bridge.idle());
    expect(bridge.calls.find((call) => call.name === "update_notar")?.args).toEqual({
      notar: { id: "s1", titel: "MMag.", vorname: "Paul", nachname: "Weiss", zusatz: "", isSubstitute: true, substitutesFor: ["n1"] },
    });
    await user.click(await screen.findByRole("button", { name: "MMag. Paul Weiss" }));
    await user.click(screen.getByRole("button", { name: "Löschen" }));
    await act(() => bridge.idle());
    expect(bridge.calls.at(-1)).toEqual({ name: "delete_notar", args: { id: "s1" } });
    await waitFor(() => expect(heading()).toBe("Notare"));
    expect(screen.queryByRole("button", { name: "MMag. Paul Weiss" })).toBeNull();
  });

  it("keeps the form and shows the back end's sentence when a save fails; Zurück discards the changes", async () => {
    const user = userEvent.setup({ delay: null });
    const { back } = renderSettings(notaryBackend([]));
    await openList(user);
    await user.click(screen.getByRole("button", { name: "Notar anlegen" }));
    await user.type(screen.getByRole("textbox", { name: "Nachname" }), "Huber");
    await user.selectOptions(screen.getByRole("combobox", { name: "Funktion" }), "substitute");
    await user.click(screen.getByRole("button", { name: "Anlegen" }));
    expect(await screen.findByText("Bitte ordnen Sie dem Substituten mindestens einen vorhandenen normalen Notar zu.")).toHaveClass(
      "error-message",
    );
    expect(screen.getByRole("textbox", { name: "Nachname" })).toHaveValue("Huber");
    expect(back()).toBe(true);
    expect(document.querySelector(".error-message")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Notar anlegen" }));
    expect(screen.getByRole("textbox", { name: "Nachname" })).toHaveValue("");
  });

  it("shows the refusal to delete a notary that a substitute stands for word for word, naming the substitute", async () => {
    const user = userEvent.setup({ delay: null });
    const refusal =
      "Dieser Notar ist dem Substituten „Mag. Paul Weiss, LL.M.“ zugeordnet. Bitte stellen Sie zuerst im Formular des " +
      "Substituten die Funktion auf „Notar“ und speichern Sie; danach können Sie diesen Notar löschen und den " +
      "Substituten wieder als „Notarsubstitut“ speichern.";
    const substitute: Notar = { ...anna, id: "s1", titel: "Mag.", vorname: "Paul", nachname: "Weiss", zusatz: "LL.M.", isSubstitute: true, substitutesFor: ["n1"] };
    const backend = notaryBackend([anna, substitute]);
    const shown: Element[] = [];
    Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
      shown.push(this);
    });
    try {
      const { back } = renderSettings((name, args) => {
        if (name === "delete_notar" && args.id === "n1") throw refusal;
        return backend(name, args);
      });
      await openList(user);
      await user.click(screen.getByRole("button", { name: "Dr. Anna Berger" }));
      await user.click(screen.getByRole("button", { name: "Löschen" }));
      const line = await screen.findByText(refusal);
      expect(line).toHaveClass("error-message");
      expect(shown).toEqual([line]);
      expect(heading()).toBe("Notar bearbeiten");
      // The substitute named is the one listed under that name.
      expect(back()).toBe(true);
      expect(screen.getByRole("button", { name: "Mag. Paul Weiss, LL.M." })).toBeInTheDocument();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("disables both form buttons while a delete runs, so a double click deletes once", async () => {
    const user = userEvent.setup({ delay: null });
    let answer: (value: Settings) => void = () => undefined;
    const backend = notaryBackend([anna]);
    const { bridge } = renderSettings((name, args) => {
      if (name === "delete_notar") return new Promise<Settings>((resolve) => (answer = resolve));
      return backend(name, args);
    });
    await openList(user);
    await user.click(screen.getByRole("button", { name: "Dr. Anna Berger" }));
    const remove = screen.getByRole("button", { name: "Löschen" });
    await user.dblClick(remove);
    expect(remove).toBeDisabled();
    expect(screen.getByRole("button", { name: "Änderungen speichern" })).toBeDisabled();
    expect(bridge.callNames().filter((name) => name === "delete_notar")).toHaveLength(1);
    await act(async () => answer(settingsWith({ notaries: [] })));
    expect(heading()).toBe("Notare");
    expect(screen.getByText("Keine Notare vorhanden")).toBeInTheDocument();
    expect(document.querySelector(".error-message")).toBeNull();
  });
});

describe("settings that cannot be read", () => {
  const DAMAGED = "Einstellungen sind beschädigt: [json.exception.parse_error.101] parse error at line 1, column 2";

  it("shows the program's sentence where the folders and the notaries would be", async () => {
    const user = userEvent.setup({ delay: null });
    renderSettings((name) => {
      if (name === "get_settings") throw DAMAGED;
      throw `unexpected ${name}`;
    });
    const row = await screen.findByRole("alert");
    expect(row).toHaveTextContent("Einstellungen nicht lesbar");
    expect(within(row).getByText(DAMAGED)).toHaveClass("settings-error-code");
    expect(screen.queryByText("Wird geladen…")).toBeNull();
    expect(screen.getAllByText("Nicht verfügbar")).toHaveLength(3);

    await user.click(screen.getByRole("button", { name: /^Stammdaten/ }));
    await user.click(screen.getByRole("button", { name: /^Notare/ }));
    expect(screen.queryByText("Keine Notare vorhanden")).toBeNull();
    expect(screen.getByRole("alert")).toHaveTextContent("Notare nicht verfügbar");
    expect(within(screen.getByRole("alert")).getByText(DAMAGED)).toBeInTheDocument();
  });

  it("says that the settings could not be read when the failure carries no sentence, and forgets it once settings arrive", async () => {
    const user = userEvent.setup({ delay: null });
    renderSettings((name) => {
      if (name === "get_settings") throw {};
      if (name === "plugin:dialog|open") return "/home/kanzlei/Neu";
      if (name === "set_save_dir") return settingsWith({ pdfTextSaveDir: "/home/kanzlei/Neu" });
      throw `unexpected ${name}`;
    });
    expect(await screen.findByText("Die Einstellungen konnten nicht gelesen werden.")).toHaveClass("settings-error-code");
    await user.click(screen.getAllByRole("button", { name: "Auswählen" })[0]);
    expect(await screen.findByText("/home/kanzlei/Neu")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.queryByText("Nicht verfügbar")).toBeNull();
  });
});
