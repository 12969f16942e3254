import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FileResult, Settings } from "../frame/commands/types";
import { installTestBridge, removeTestBridge, type BridgeHandler } from "../frame/shell/testBridge";
import { PdfMergePage } from "./PdfMergePage";

// Clicking through whole pages takes a while on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

// jsdom has no pointer events; the page reads their button, buttons and id.
class TestPointerEvent extends MouseEvent {
  readonly pointerId: number;
  constructor(type: string, init: PointerEventInit = {}) {
    super(type, init);
    this.pointerId = init.pointerId ?? 0;
  }
}
if (typeof window.PointerEvent === "undefined") {
  (window as unknown as { PointerEvent: typeof TestPointerEvent }).PointerEvent = TestPointerEvent;
}

const WINDOWS = { platform: "Win32", userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64)" };

afterEach(() => {
  removeTestBridge();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const settings = { pdfMergeSaveDir: "/home/kanzlei/Merge", integrations: { pdfTextSignatureApp: "cyberdocGenius" } } as Settings;
const merged: FileResult = {
  filePath: "/home/kanzlei/Merge/zusammengefuehrt.pdf",
  fileName: "zusammengefuehrt.pdf",
  message: "PDFs wurden zusammengeführt und als PDF/A-1b gespeichert.",
};

// A program with four drag-and-drop listeners whose handlers the test fires.
function program(answers: Record<string, unknown | ((args: Record<string, unknown>) => unknown)>) {
  const listeners = new Map<string, number>();
  const handler: BridgeHandler = (name, args) => {
    if (name === "plugin:event|listen") {
      listeners.set(String(args.event), args.handler as number);
      return listeners.size;
    }
    if (name === "plugin:event|unlisten") return null;
    if (name === "get_settings") return settings;
    const answer = answers[name];
    if (answer === undefined) throw `unexpected ${name}`;
    return typeof answer === "function" ? (answer as (a: Record<string, unknown>) => unknown)(args) : answer;
  };
  const bridge = installTestBridge(handler);
  const fire = (event: string, payload: unknown) =>
    act(() => bridge.fire(listeners.get(`kavelo://drag-${event}`)!, { event, id: 1, payload }));
  // The page has subscribed to all four (one after the other) and read the settings.
  const subscribed = () => waitFor(() => expect(listeners.size).toBe(4)).then(() => act(() => bridge.idle()));
  return { bridge, fire, listeners, subscribed };
}

const names = () => Array.from(document.querySelectorAll(".file-list .file-row")).map((row) => row.getAttribute("data-file-path"));

describe("PdfMergePage", () => {
  it("starts empty, adds through the dialog without duplicates and counts the files", async () => {
    const user = userEvent.setup({ delay: null });
    let chosen: unknown = ["/akten/b.pdf", "/akten/A.PDF"];
    const { bridge } = program({ "plugin:dialog|open": () => chosen });
    render(<PdfMergePage />);
    expect(screen.getByText("0 PDFs")).toBeInTheDocument();
    for (const name of ["Leeren", "Nur zusammenführen"]) expect(screen.getByRole("button", { name })).toBeDisabled();
    // Each choice is taken up once the dialog's answer has been handled.
    const choose = async (button: string) => {
      await user.click(screen.getByRole("button", { name: button }));
      await act(() => bridge.idle());
    };
    await choose("PDF-Dateien auswählen oder hineinziehen");
    expect(bridge.calls.find((call) => call.name === "plugin:dialog|open")?.args).toEqual({
      options: { title: "PDF-Dateien auswählen", multiple: true, directory: false, filters: [{ name: "PDF-Dateien", extensions: ["pdf"] }] },
    });
    await waitFor(() => expect(names()).toEqual(["/akten/b.pdf", "/akten/A.PDF"]));
    expect(screen.getByText("2 PDFs")).toBeInTheDocument();
    chosen = ["/akten/b.pdf", "/akten/B.pdf", "/akten/notiz.pdf.txt"];
    await choose("PDF auswählen");
    expect(names()).toEqual(["/akten/b.pdf", "/akten/A.PDF", "/akten/B.pdf"]);
    expect(document.querySelector(".error-message")).toBeNull();
    chosen = ["/akten/notiz.txt"];
    await choose("PDF auswählen");
    expect(screen.getByText("Bitte nur PDF-Dateien hineinziehen.")).toHaveClass("error-message");
    chosen = null; // cancelled: the message goes, nothing else happens
    await choose("PDF auswählen");
    expect(document.querySelector(".error-message")).toBeNull();
    expect(names()).toEqual(["/akten/b.pdf", "/akten/A.PDF", "/akten/B.pdf"]);
    expect(bridge.callNames().filter((name) => name === "plugin:dialog|open")).toHaveLength(4);
    await user.click(screen.getByRole("button", { name: "A.PDF entfernen" }));
    expect(names()).toEqual(["/akten/b.pdf", "/akten/B.pdf"]);
    // Not on Windows: only the plain merge.
    expect(screen.queryByRole("button", { name: /cyberDOC/ })).toBeNull();
  });

  it("takes drops on the window, highlights while files are over it and ignores them while a row is dragged", async () => {
    const { fire, subscribed } = program({});
    render(<PdfMergePage />);
    await subscribed();
    const surface = document.querySelector(".work-surface")!;
    fire("enter", { paths: ["/a.pdf"], position: { x: 1, y: 1 } });
    expect(surface).toHaveClass("drop-surface", "is-dragging");
    fire("leave", null);
    expect(surface).not.toHaveClass("is-dragging");
    fire("drop", { paths: [], position: { x: 1, y: 1 } });
    expect(screen.getByText("Bitte nur PDF-Dateien hineinziehen.")).toBeInTheDocument();
    fire("over", { position: { x: 1, y: 1 } });
    fire("drop", { paths: ["/a.pdf", "/b.PDF", "/c.txt"], position: { x: 1, y: 1 } });
    expect(surface).not.toHaveClass("is-dragging");
    expect(names()).toEqual(["/a.pdf", "/b.PDF"]);
    expect(document.querySelector(".error-message")).toBeNull();

    // A row is being dragged: files over the window change nothing.
    const grip = screen.getByRole("button", { name: "a.pdf verschieben" });
    fireEvent.pointerDown(grip, { button: 0, pointerId: 1, clientX: 10, clientY: 10 });
    fire("enter", { paths: ["/d.pdf"], position: { x: 1, y: 1 } });
    fire("drop", { paths: ["/d.pdf"], position: { x: 1, y: 1 } });
    expect(surface).not.toHaveClass("is-dragging");
    expect(names()).toEqual(["/a.pdf", "/b.PDF"]);
  });

  it("reports a drag-and-drop subscription that cannot be made", async () => {
    installTestBridge((name) => {
      if (name === "plugin:event|listen") throw "nicht erlaubt";
      return settings;
    });
    render(<PdfMergePage />);
    expect(await screen.findByText("Drag-and-drop konnte nicht initialisiert werden.")).toBeInTheDocument();
  });

  it("reorders with the pointer by the rows' midpoints, with a floating row, until the button is released", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("cancelAnimationFrame", (id: number) => {
      frames[id - 1] = () => undefined;
    });
    const { fire, subscribed } = program({});
    render(<PdfMergePage />);
    await subscribed();
    fire("drop", { paths: ["/a.pdf", "/b.pdf", "/c.pdf"], position: { x: 0, y: 0 } });
    // Rows of 50 px, 10 px apart, in their current order.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const path = this.getAttribute("data-file-path");
      const index = path === null ? 0 : names().indexOf(path);
      return { left: 20, top: 100 + index * 60, width: 400, height: 50, right: 420, bottom: 150 + index * 60, x: 20, y: 100 + index * 60, toJSON: () => ({}) } as DOMRect;
    });
    const runFrames = () => act(() => frames.splice(0).forEach((callback) => callback(0)));

    const grip = screen.getByRole("button", { name: "a.pdf verschieben" });
    fireEvent.pointerDown(grip, { button: 2, pointerId: 1, clientX: 30, clientY: 110 });
    expect(document.querySelector(".file-row-floating")).toBeNull();
    fireEvent.pointerDown(grip, { button: 0, pointerId: 1, clientX: 30, clientY: 110 });
    const floating = document.querySelector<HTMLElement>("body > .file-row-floating")!;
    expect(floating).toHaveAttribute("aria-hidden", "true");
    expect(floating.textContent).toBe("a.pdf");
    expect([floating.style.left, floating.style.top, floating.style.width, floating.style.height]).toEqual(["20px", "100px", "400px", "50px"]);
    expect(document.querySelector('[data-file-path="/a.pdf"]')).toHaveClass("is-drag-placeholder");
    expect(document.querySelector(".file-list")).toHaveClass("is-reordering");
    expect(screen.getByRole("button", { name: "b.pdf entfernen" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Leeren" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Nur zusammenführen" })).toBeEnabled();

    // Two moves within one frame: only the newest counts. b's midpoint is 185.
    fireEvent.pointerMove(window, { pointerId: 1, buttons: 1, clientX: 30, clientY: 150 });
    fireEvent.pointerMove(window, { pointerId: 1, buttons: 1, clientX: 35, clientY: 190 });
    fireEvent.pointerMove(window, { pointerId: 2, buttons: 1, clientX: 0, clientY: 900 }); // another pointer
    runFrames();
    expect(names()).toEqual(["/b.pdf", "/a.pdf", "/c.pdf"]);
    expect([floating.style.left, floating.style.top]).toEqual(["25px", "180px"]);
    fireEvent.pointerMove(window, { pointerId: 1, buttons: 1, clientX: 35, clientY: 400 });
    runFrames();
    expect(names()).toEqual(["/b.pdf", "/c.pdf", "/a.pdf"]);
    // The release was lost: the next move without a button ends the drag.
    fireEvent.pointerMove(window, { pointerId: 1, buttons: 0, clientX: 35, clientY: 0 });
    runFrames();
    expect(document.querySelector(".file-row-floating")).toBeNull();
    expect(document.querySelector(".is-drag-placeholder")).toBeNull();
    expect(names()).toEqual(["/b.pdf", "/c.pdf", "/a.pdf"]);

    // A new drag ends with pointer up; a cancelled pointer keeps the order.
    fireEvent.pointerDown(screen.getByRole("button", { name: "c.pdf verschieben" }), { button: 0, pointerId: 3, clientX: 30, clientY: 170 });
    fireEvent.pointerMove(window, { pointerId: 3, buttons: 1, clientX: 30, clientY: 100 });
    runFrames();
    fireEvent.pointerCancel(window, { pointerId: 3 });
    expect(document.querySelector(".file-row-floating")).toBeNull();
    expect(names()).toEqual(["/c.pdf", "/b.pdf", "/a.pdf"]);
  });

  it("merges the list as it was when the button was pressed", async () => {
    const user = userEvent.setup({ delay: null });
    let answerSave: (path: string | null) => void = () => undefined;
    const { bridge, fire, subscribed } = program({
      "plugin:dialog|save": () => new Promise((resolve) => (answerSave = resolve)),
      merge_pdfs: merged,
    });
    render(<PdfMergePage />);
    await subscribed();
    fire("drop", { paths: ["/a.pdf"], position: { x: 0, y: 0 } });
    expect(screen.getByText("1 PDF")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Nur zusammenführen" })).toBeDisabled();
    fire("drop", { paths: ["/b.pdf"], position: { x: 0, y: 0 } });
    await user.click(screen.getByRole("button", { name: "Nur zusammenführen" }));
    expect(screen.getByRole("button", { name: "Wird erstellt…" })).toBeDisabled();
    fire("drop", { paths: ["/c.pdf"], position: { x: 0, y: 0 } }); // arrives while the save dialog is open
    await act(async () => answerSave("/home/kanzlei/Merge/akt.pdf"));
    expect(await screen.findByText(merged.message)).toBeInTheDocument();
    expect(bridge.calls.find((call) => call.name === "plugin:dialog|save")?.args).toEqual({
      options: { title: "PDF speichern", defaultPath: "/home/kanzlei/Merge/zusammengefuehrt.pdf", filters: [{ name: "PDF-Dateien", extensions: ["pdf"] }] },
    });
    expect(bridge.calls.find((call) => call.name === "merge_pdfs")?.args).toEqual({
      paths: ["/a.pdf", "/b.pdf"],
      outputPath: "/home/kanzlei/Merge/akt.pdf",
    });
    expect(names()).toEqual(["/a.pdf", "/b.pdf", "/c.pdf"]);
    await user.click(screen.getByRole("button", { name: "Leeren" }));
    expect(screen.queryByText(merged.message)).toBeNull();
    expect(screen.getByText("0 PDFs")).toBeInTheDocument();
  });

  it("shows the back end's sentence when the merge fails, and nothing when the save dialog is cancelled", async () => {
    const user = userEvent.setup({ delay: null });
    let saveAnswer: string | null = null;
    const { bridge, fire, subscribed } = program({
      "plugin:dialog|save": () => saveAnswer,
      merge_pdfs: () => {
        throw "PDF wurde nicht gefunden: /a.pdf";
      },
    });
    render(<PdfMergePage />);
    await subscribed();
    fire("drop", { paths: ["/a.pdf", "/b.pdf"], position: { x: 0, y: 0 } });
    await user.click(screen.getByRole("button", { name: "Nur zusammenführen" }));
    await act(() => bridge.idle());
    expect(bridge.callNames()).toContain("plugin:dialog|save");
    expect(bridge.callNames()).not.toContain("merge_pdfs");
    expect(screen.getByRole("button", { name: "Nur zusammenführen" })).toBeEnabled();
    expect(document.querySelector(".error-message")).toBeNull();
    saveAnswer = "/out.pdf";
    await user.click(screen.getByRole("button", { name: "Nur zusammenführen" }));
    expect(await screen.findByText("PDF wurde nicht gefunden: /a.pdf")).toHaveClass("error-message");
    expect(names()).toEqual(["/a.pdf", "/b.pdf"]);
  });

  it("on Windows merges and hands over, with the failure dialog and a retry of the same file", async () => {
    vi.stubGlobal("navigator", WINDOWS);
    const user = userEvent.setup({ delay: null });
    let handOvers = 0;
    const { bridge, fire, subscribed } = program({
      "plugin:dialog|save": "/home/kanzlei/Merge/akt.pdf",
      merge_pdfs: merged,
      open_pdf_in_signature_app: () => {
        handOvers += 1;
        if (handOvers === 1) throw "CYBERDOC_NOT_RUNNING: Die Anwendung läuft nicht.";
        return null;
      },
    });
    render(<PdfMergePage />);
    await subscribed();
    fire("drop", { paths: ["/a.pdf", "/b.pdf"], position: { x: 0, y: 0 } });
    await user.click(screen.getByRole("button", { name: "Zusammenführen und in cyberDOC Genius öffnen" }));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("cyberDOC Genius ist nicht geöffnet. Öffne cyberDOC und versuche es dann noch einmal.")).toBeInTheDocument();
    expect(await screen.findByText(merged.message)).toBeInTheDocument();
    await user.click(within(dialog).getByRole("button", { name: "Erneut öffnen" }));
    await act(() => bridge.idle());
    expect(screen.queryByRole("dialog")).toBeNull();
    const handOverCalls = bridge.calls.filter((call) => call.name === "open_pdf_in_signature_app");
    expect(handOverCalls.map((call) => call.args)).toEqual([
      { pdfPath: merged.filePath, integrationId: "cyberdocGenius" },
      { pdfPath: merged.filePath, integrationId: "cyberdocGenius" },
    ]);
    expect(bridge.callNames().filter((name) => name === "merge_pdfs")).toHaveLength(1);
  });
});
