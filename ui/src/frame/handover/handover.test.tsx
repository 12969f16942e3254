import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { isWindowsPlatform } from "../commands/platform";
import { getSignatureApp } from "../commands/registries";
import type { FileResult } from "../commands/types";
import { installTestBridge, removeTestBridge, type TestBridge } from "../shell/testBridge";
import { openPdfInSignatureApp } from "./openPdfInSignatureApp";
import { ResultPanel } from "./ResultPanel";
import { SignatureAppDialog } from "./SignatureAppDialog";

afterEach(() => {
  removeTestBridge();
  vi.unstubAllGlobals();
});

describe("openPdfInSignatureApp", () => {
  it("sends the path and the application id and answers nothing", async () => {
    const bridge = installTestBridge(() => null);
    await expect(openPdfInSignatureApp("C:\\a.pdf", "cyberdocGenius")).resolves.toBeUndefined();
    expect(bridge.calls).toEqual([
      { name: "open_pdf_in_signature_app", args: { pdfPath: "C:\\a.pdf", integrationId: "cyberdocGenius" } },
    ]);
  });

  it.each<[unknown, string]>([
    ["CYBERDOC_NOT_RUNNING: Die Anwendung läuft nicht.", "cyberDOC Genius ist nicht geöffnet. Öffne cyberDOC und versuche es dann noch einmal."],
    ["", "Die PDF konnte nicht in der ausgewählten Signatur-App geöffnet werden. Bitte versuchen Sie es erneut."],
  ])("fails with the page's own message for %j", async (failure, message) => {
    installTestBridge(() => {
      throw failure;
    });
    const error = await openPdfInSignatureApp("/a.pdf", "cyberdocGenius").catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(message);
  });
});

describe("SignatureAppDialog", () => {
  const noop = () => undefined;

  it.each([
    [false, "Meldung"],
    [true, ""],
  ])("shows nothing with open %s and message %j", (open, message) => {
    const { container } = render(<SignatureAppDialog open={open} message={message} onRetry={noop} onClose={noop} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("shows the message in a modal card with title, close button and actions", () => {
    render(<SignatureAppDialog open message="cyberDOC Genius ist nicht geöffnet." onRetry={noop} onClose={noop} />);
    const dialog = screen.getByRole("dialog", { name: "cyberDOC Genius öffnen" });
    expect(dialog).toHaveAttribute("aria-modal", "true");
    expect(dialog).toHaveClass("dialog-card");
    expect(dialog.parentElement).toHaveClass("dialog-overlay");
    expect(dialog.parentElement).toHaveAttribute("role", "presentation");
    expect(within(dialog).getByRole("heading", { level: 2 })).toHaveAttribute("id", "cyberdoc-dialog-title");
    expect(within(dialog).getByText("cyberDOC Genius ist nicht geöffnet.").tagName).toBe("P");
    expect(within(dialog).getByRole("button", { name: "Meldung schließen" })).toHaveClass("icon-button", "subtle");
    const actions = dialog.querySelector(".dialog-actions")!;
    expect([...actions.querySelectorAll("button")].map((button) => [button.textContent, button.className])).toEqual([
      ["Schließen", "button button-ghost"],
      ["Erneut öffnen", "button button-primary"],
    ]);
  });

  it("shows the busy label and disables the retry while busy", () => {
    render(<SignatureAppDialog open busy message="x" onRetry={noop} onClose={noop} />);
    expect(screen.getByRole("button", { name: "Wird geöffnet…" })).toBeDisabled();
  });

  it("closes through both close buttons and a press on the overlay, never through a press inside the card", async () => {
    const onClose = vi.fn();
    const onRetry = vi.fn();
    render(<SignatureAppDialog open message="x" onRetry={onRetry} onClose={onClose} />);
    await userEvent.click(screen.getByRole("button", { name: "Meldung schließen" }));
    await userEvent.click(screen.getByRole("button", { name: "Schließen" }));
    expect(onClose).toHaveBeenCalledTimes(2);
    const card = screen.getByRole("dialog");
    fireEvent.mouseDown(card.querySelector("p")!);
    fireEvent.mouseUp(card.parentElement!);
    fireEvent.click(card.parentElement!);
    fireEvent.keyDown(card, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.mouseDown(card.parentElement!);
    expect(onClose).toHaveBeenCalledTimes(3);
    await userEvent.click(screen.getByRole("button", { name: "Erneut öffnen" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });
});

describe("ResultPanel", () => {
  it.each([undefined, null])("shows nothing for %j", (result) => {
    const { container } = render(<ResultPanel result={result} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("shows an empty polite panel for an empty list", () => {
    const { container } = render(<ResultPanel result={[]} />);
    const panel = container.querySelector("section.result-panel")!;
    expect(panel).toHaveAttribute("aria-live", "polite");
    expect(panel.children).toHaveLength(0);
  });

  it("shows one row per result, in order, with the warning only when there is one", () => {
    const results: FileResult[] = [
      { filePath: "/o/a.docx", fileName: "a.docx", message: "Word-Dokument wurde erstellt." },
      { filePath: "/o/b.pdf", fileName: "b.pdf", message: "Als normales PDF gespeichert.", warning: "PDF/A-1b konnte nicht erzeugt werden: gs" },
      { filePath: "/o/c.pdf", fileName: "c.pdf", message: "Gespeichert.", warning: "" },
    ];
    const { container } = render(<ResultPanel result={results} />);
    const rows = [...container.querySelectorAll(".result-row")];
    expect(rows.map((row) => [...row.querySelectorAll("strong, span")].map((part) => part.textContent))).toEqual([
      ["a.docx", "Word-Dokument wurde erstellt."],
      ["b.pdf", "Als normales PDF gespeichert.", "PDF/A-1b konnte nicht erzeugt werden: gs"],
      ["c.pdf", "Gespeichert."],
    ]);
    expect(rows[1].querySelector(".result-warning")?.textContent).toBe("PDF/A-1b konnte nicht erzeugt werden: gs");
    // The message has a class of its own, which lets it wrap like the warning.
    expect(rows.map((row) => row.querySelector(".result-message")?.textContent)).toEqual(results.map((result) => result.message));
    expect(container.textContent).not.toContain("/o/");
    expect(container.querySelector("button")).toBeNull();
  });

  it("treats a single result as a list of one", () => {
    const { container } = render(<ResultPanel result={{ filePath: "/x/m.pdf", fileName: "m.pdf", message: "Fertig." }} />);
    expect(container.querySelectorAll(".result-row")).toHaveLength(1);
    expect(container.querySelector(".result-row strong")?.textContent).toBe("m.pdf");
  });
});

// How a module page drives the hand-over: offered only on Windows, the
// failure shown in the dialog, a retry repeats the hand-over of the same PDF.
function HandOverHarness({ pdfPath }: { pdfPath: string }) {
  const app = getSignatureApp("");
  const [message, setMessage] = useState("");
  const [busy, setBusy] = useState(false);
  const [failedPdf, setFailedPdf] = useState<string | null>(null);
  const handOver = async (path: string) => {
    setMessage("");
    setBusy(true);
    try {
      await openPdfInSignatureApp(path, app.id);
      setFailedPdf(null);
    } catch (failure) {
      setFailedPdf(path);
      setMessage((failure as Error).message);
    } finally {
      setBusy(false);
    }
  };
  const offered = isWindowsPlatform() && app.supportedPlatforms.includes("windows");
  return (
    <>
      {offered ? <button onClick={() => handOver(pdfPath)}>In {app.label} öffnen</button> : null}
      <SignatureAppDialog
        open={message !== ""}
        message={message}
        busy={busy}
        onClose={() => setMessage("")}
        onRetry={() => {
          if (failedPdf !== null && !busy) void handOver(failedPdf);
        }}
      />
    </>
  );
}

describe("hand-over on Windows", () => {
  function onWindows() {
    vi.stubGlobal("navigator", { platform: "Win32", userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64)" });
  }

  // Answers like the back end: the first attempt finds cyberDOC not running.
  function backEnd(attemptsThatFail: number): TestBridge {
    let attempts = 0;
    return installTestBridge((name, args) => {
      if (name !== "open_pdf_in_signature_app") throw `Unbekannter Befehl \`${name}\`.`;
      if (args.integrationId !== "cyberdocGenius") throw "SIGNATURE_APP_UNSUPPORTED: Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert.";
      attempts += 1;
      if (attempts <= attemptsThatFail) throw "CYBERDOC_NOT_RUNNING: cyberDOC Genius (javaw.exe) wurde nicht gefunden.";
      return null;
    });
  }

  it("is not offered off Windows", () => {
    vi.stubGlobal("navigator", { platform: "Linux x86_64", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" });
    render(<HandOverHarness pdfPath="/a.pdf" />);
    expect(screen.queryByRole("button", { name: /öffnen/ })).toBeNull();
  });

  it("shows the failure in the dialog, and a successful retry closes it", async () => {
    onWindows();
    const bridge = backEnd(1);
    render(<HandOverHarness pdfPath={"C:\\Ablage\\zusammengefuehrt.pdf"} />);
    await userEvent.click(screen.getByRole("button", { name: "In cyberDOC Genius öffnen" }));
    const dialog = await screen.findByRole("dialog", { name: "cyberDOC Genius öffnen" });
    expect(dialog).toHaveTextContent("cyberDOC Genius ist nicht geöffnet. Öffne cyberDOC und versuche es dann noch einmal.");
    await userEvent.click(within(dialog).getByRole("button", { name: "Erneut öffnen" }));
    await act(() => bridge.idle());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.calls.map((call) => call.args.pdfPath)).toEqual(["C:\\Ablage\\zusammengefuehrt.pdf", "C:\\Ablage\\zusammengefuehrt.pdf"]);
  });

  it("opens the dialog again when the retry fails too", async () => {
    onWindows();
    const bridge = backEnd(2);
    render(<HandOverHarness pdfPath={"C:\\a.pdf"} />);
    await userEvent.click(screen.getByRole("button", { name: "In cyberDOC Genius öffnen" }));
    await userEvent.click(await screen.findByRole("button", { name: "Erneut öffnen" }));
    expect(await screen.findByRole("dialog")).toHaveTextContent("cyberDOC Genius ist nicht geöffnet.");
    expect(bridge.calls).toHaveLength(2);
  });
});
