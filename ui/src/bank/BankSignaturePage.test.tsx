import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BankSignatureForm } from "../frame/commands";
import { installTestBridge, removeTestBridge, type TestBridge } from "../frame/shell/testBridge";
import { BankSignaturePage } from "./BankSignaturePage";
import { takeDroppedPdf } from "./dropRules";

afterEach(() => {
  removeTestBridge();
  vi.unstubAllGlobals();
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

const SETTINGS = {
  pdfTextSaveDir: "/home/kanzlei/Bestaetigungen",
  integrations: { pdfTextSignatureApp: "cyberdocGenius", documentTextProfile: "kanzleiRoles" },
};
const RESULT = {
  filePath: "/home/kanzlei/Bestaetigungen/Bank.pdf",
  fileName: "Bank.pdf",
  message: "PDF wurde mit der Textseite zusammengefügt und als PDF/A-1b gespeichert.",
};

type Handler = (name: string, args: Record<string, unknown>) => unknown;

function standardHandler(overrides: Record<string, Handler> = {}): Handler {
  let listener = 100;
  return (name, args) => {
    if (overrides[name]) return overrides[name](name, args);
    switch (name) {
      case "get_settings":
        return SETTINGS;
      case "plugin:event|listen":
        return listener++;
      case "plugin:dialog|open":
        return "/daten/Bank.pdf";
      case "plugin:dialog|save":
        return "/home/kanzlei/Bestaetigungen/Bank.pdf";
      case "create_bank_signature_confirmation":
        return RESULT;
      default:
        return null;
    }
  };
}

async function openPage(handler: Handler = standardHandler()): Promise<TestBridge> {
  const bridge = installTestBridge(handler);
  render(<BankSignaturePage />);
  await act(() => bridge.idle());
  return bridge;
}

function fire(bridge: TestBridge, event: string, payload: unknown) {
  const listen = bridge.calls.find((call) => call.name === "plugin:event|listen" && call.args.event === event);
  if (!listen) throw new Error(`not subscribed to ${event}`);
  act(() => bridge.fire(listen.args.handler as number, { event, id: 1, payload }));
}

const surface = () => document.querySelector(".rte-surface") as HTMLDivElement;
const onlyButton = () => screen.getByRole("button", { name: /Nur zusammenführen|Wird zusammengefügt/ });

describe("takeDroppedPdf", () => {
  it.each<[string[], unknown]>([
    [[], { kind: "error", message: "Bitte eine PDF-Datei hineinziehen." }],
    [["/a/notiz.txt"], { kind: "error", message: "Bitte eine PDF-Datei hineinziehen." }],
    [["/a/eins.pdf", "/a/zwei.PDF"], { kind: "error", message: "Bitte nur eine PDF-Datei hineinziehen." }],
    [["/a/notiz.txt", "/a/Bank.PDF"], { kind: "pdf", path: "/a/Bank.PDF" }],
    [["C:\\Ablage\\Bank.Pdf"], { kind: "pdf", path: "C:\\Ablage\\Bank.Pdf" }],
    [["/a/pdf", "/a/x.pdf.txt"], { kind: "error", message: "Bitte eine PDF-Datei hineinziehen." }],
  ])("%j", (paths, outcome) => {
    expect(takeDroppedPdf(paths)).toEqual(outcome);
  });
});

describe("BankSignaturePage", () => {
  it("shows its parts, starts with the default text and without a PDF both actions are off", async () => {
    vi.stubGlobal("navigator", { platform: "Linux x86_64", userAgent: "X11" });
    await openPage();
    // The line stands below the heading, in one block of the head as on the other pages.
    const heading = screen.getByRole("heading", { name: "PDF mit Text zusammenfügen" });
    const line = screen.getByText("Formatierter Text auf eigener PDF-Seite · Blocksatz");
    expect(line.parentElement).toBe(heading.parentElement);
    expect(heading.parentElement?.parentElement).toHaveClass("page-head");
    expect(screen.getByText("Keine PDF ausgewählt")).toBeInTheDocument();
    expect(screen.getByText("PDF auswählen oder hineinziehen")).toHaveClass("file-picker-hint");
    expect(surface().innerHTML).toBe("<div>Text für die zusätzliche PDF-Seite hier einfügen.</div>");
    expect(screen.getByRole("textbox", { name: "Signaturtext" })).toBe(surface());
    expect(screen.getByText("PDF-Ergänzung").closest(".notice")).not.toBeNull();
    expect(onlyButton()).toBeDisabled();
    // Not on Windows: no hand-over button.
    expect(screen.queryByRole("button", { name: /öffnen/ })).toBeNull();
  });

  it("takes the chosen PDF, proposes a name of its own in the text folder and sends the laid-out page", async () => {
    const bridge = await openPage();
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    await act(() => bridge.idle());
    expect(screen.getByText("Bank.pdf")).toBeInTheDocument();
    expect(onlyButton()).toBeEnabled();
    await userEvent.click(onlyButton());
    await act(() => bridge.idle());

    const save = bridge.calls.find((call) => call.name === "plugin:dialog|save");
    expect(save?.args).toMatchObject({ options: { title: "PDF speichern", defaultPath: "/home/kanzlei/Bestaetigungen/Bank_mit_Text.pdf" } });
    const create = bridge.calls.find((call) => call.name === "create_bank_signature_confirmation");
    const form = create?.args.form as BankSignatureForm;
    expect(create?.args.outputPath).toBe("/home/kanzlei/Bestaetigungen/Bank.pdf");
    expect(Object.keys(form).sort()).toEqual(["pageHeight", "pageWidth", "pages", "pdfPath"]);
    expect(form.pdfPath).toBe("/daten/Bank.pdf");
    expect([form.pageWidth, form.pageHeight]).toEqual([595.28, 841.89]);
    expect(form.pages).toHaveLength(1);
    expect(form.pages[0].items.map((item) => item.text).join(" ")).toBe("Text für die zusätzliche PDF-Seite hier einfügen.");
    expect(form.pages[0].items[0]).toMatchObject({ x: 70.56, y: 760.29 });
    expect(screen.getByText(RESULT.message)).toBeInTheDocument();
  });

  it("refuses text that gives no item before any dialog opens, and turns off when the text is gone", async () => {
    const bridge = await openPage();
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    await act(() => bridge.idle());
    surface().innerHTML = "<p>-----</p><p><br></p>";
    act(() => surface().dispatchEvent(new Event("input", { bubbles: true })));
    await userEvent.click(onlyButton());
    await act(() => bridge.idle());
    expect(screen.getByText("Bitte geben Sie den Text ein, der eingefügt werden soll.")).toHaveClass("error-message");
    expect(bridge.callNames()).not.toContain("plugin:dialog|save");

    surface().innerHTML = "<p><br></p>";
    act(() => surface().dispatchEvent(new Event("input", { bubbles: true })));
    expect(onlyButton()).toBeDisabled();
  });

  it("is busy while creating, shows the back end's sentence and keeps the PDF for another try", async () => {
    const answer = deferred<unknown>();
    const bridge = await openPage(standardHandler({ create_bank_signature_confirmation: () => answer.promise }));
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    await act(() => bridge.idle());
    await userEvent.click(onlyButton());
    expect(screen.getByRole("button", { name: "Wird zusammengefügt…" })).toBeDisabled();
    answer.reject("Der ausgewählte Ordner existiert nicht.");
    await act(() => bridge.idle());
    expect(screen.getByText("Der ausgewählte Ordner existiert nicht.")).toHaveClass("error-message");
    expect(onlyButton()).toHaveTextContent("Nur zusammenführen");
    expect(onlyButton()).toBeEnabled();
    expect(screen.getByText("Bank.pdf")).toBeInTheDocument();
  });

  it.each<[unknown, string]>([
    [null, "Die Dateiauswahl konnte nicht geöffnet werden."],
    ["Der Dateidialog ist nicht verfügbar.", "Der Dateidialog ist nicht verfügbar."],
  ])("tells a failed open dialog (%s) as a failed file choice, not as a failed creation", async (failure, shown) => {
    await openPage(standardHandler({ "plugin:dialog|open": () => { throw failure; } }));
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    expect(await screen.findByText(shown)).toHaveClass("error-message");
    expect(screen.queryByText("Die Bestätigung konnte nicht erstellt werden.")).toBeNull();
    expect(screen.getByText("Keine PDF ausgewählt")).toBeInTheDocument();
  });

  it("stops quietly when the save dialog is cancelled", async () => {
    const bridge = await openPage(standardHandler({ "plugin:dialog|save": () => null }));
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    await act(() => bridge.idle());
    await userEvent.click(onlyButton());
    await act(() => bridge.idle());
    expect(bridge.callNames()).not.toContain("create_bank_signature_confirmation");
    expect(document.querySelector(".error-message")).toBeNull();
    expect(onlyButton()).toBeEnabled();
  });

  it("follows file drags over the window and takes exactly one dropped PDF", async () => {
    const bridge = await openPage();
    const picker = document.querySelector(".file-picker") as HTMLElement;
    fire(bridge, "kavelo://drag-enter", { paths: ["/a/x.pdf"], position: { x: 1, y: 1 } });
    expect(picker).toHaveClass("drop-surface", "is-dragging");
    fire(bridge, "kavelo://drag-over", { position: { x: 2, y: 2 } });
    expect(picker).toHaveClass("is-dragging");
    fire(bridge, "kavelo://drag-leave", null);
    expect(picker).not.toHaveClass("is-dragging");

    fire(bridge, "kavelo://drag-drop", { paths: ["/a/notiz.txt"], position: { x: 0, y: 0 } });
    expect(screen.getByText("Bitte eine PDF-Datei hineinziehen.")).toBeInTheDocument();
    fire(bridge, "kavelo://drag-drop", { paths: ["/a/Brief.PDF", "/a/notiz.txt"], position: { x: 0, y: 0 } });
    expect(screen.getByText("Brief.PDF")).toBeInTheDocument();
    expect(document.querySelector(".error-message")).toBeNull();
    fire(bridge, "kavelo://drag-drop", { paths: ["/a/eins.pdf", "/a/zwei.pdf"], position: { x: 0, y: 0 } });
    expect(screen.getByText("Bitte nur eine PDF-Datei hineinziehen.")).toBeInTheDocument();
    expect(screen.getByText("Brief.PDF")).toBeInTheDocument();
    expect(picker).not.toHaveClass("is-dragging");
  });

  it("says so when the drag-and-drop events cannot be subscribed, and the dialog still works", async () => {
    const bridge = await openPage(
      standardHandler({
        "plugin:event|listen": () => {
          throw "nicht erlaubt";
        },
      }),
    );
    expect(screen.getByText("Drag-and-drop konnte nicht initialisiert werden.")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    await act(() => bridge.idle());
    expect(screen.getByText("Bank.pdf")).toBeInTheDocument();
  });

  it("ends the subscription when the page is left", async () => {
    const bridge = installTestBridge(standardHandler());
    const { unmount } = render(<BankSignaturePage />);
    await act(() => bridge.idle());
    unmount();
    expect(bridge.calls.filter((call) => call.name === "plugin:event|unlisten")).toHaveLength(4);
    expect(bridge.callbacks.size).toBe(0);
  });

  it("on Windows creates and hands over, with the failure dialog and a retry of the same file", async () => {
    vi.stubGlobal("navigator", { platform: "Win32", userAgent: "Windows NT 10.0" });
    const handOvers: unknown[] = [];
    const second = deferred<unknown>();
    const bridge = await openPage(
      standardHandler({
        open_pdf_in_signature_app: (_name, args) => {
          handOvers.push(args);
          if (handOvers.length === 1) throw "CYBERDOC_NOT_RUNNING: läuft nicht";
          return second.promise;
        },
      }),
    );
    await userEvent.click(screen.getByRole("button", { name: "PDF auswählen" }));
    await act(() => bridge.idle());
    const handOverButton = screen.getByRole("button", { name: "Zusammenführen und in cyberDOC Genius öffnen" });
    await userEvent.click(handOverButton);
    await act(() => bridge.idle());
    expect(handOvers).toEqual([{ pdfPath: RESULT.filePath, integrationId: "cyberdocGenius" }]);
    expect(screen.getByRole("dialog")).toHaveTextContent("cyberDOC Genius ist nicht geöffnet.");
    expect(screen.getByText(RESULT.message)).toBeInTheDocument();

    await userEvent.click(screen.getByRole("button", { name: "Erneut öffnen" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("button", { name: "Wird verarbeitet…" })).toBeDisabled();
    expect(onlyButton()).toHaveTextContent("Nur zusammenführen");
    expect(onlyButton()).toBeEnabled();
    second.resolve(null);
    await act(() => bridge.idle());
    expect(handOvers).toHaveLength(2);
    expect(screen.getByRole("button", { name: "Zusammenführen und in cyberDOC Genius öffnen" })).toBeEnabled();
    expect(bridge.callNames().filter((name) => name === "create_bank_signature_confirmation")).toHaveLength(1);
  });
});
