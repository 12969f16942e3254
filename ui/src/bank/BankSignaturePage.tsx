import { FileCheck2, FileUp, MonitorUp } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Button } from "../frame/Button";
import {
  chooseOutputPath,
  choosePdfFile,
  commandErrorText,
  createBankSignatureConfirmation,
  fileNameFromPath,
  getSettings,
  getSignatureApp,
  isWindowsPlatform,
  type FileResult,
} from "../frame/commands";
import { ResultPanel, SignatureAppDialog, useSignatureHandOver } from "../frame/handover";
import { subscribeDragDrop, type DragDropEvent } from "../frame/shell";
import { takeDroppedPdf } from "./dropRules";
import { RichTextEditor } from "./editor";
import { layoutSignaturePage } from "./layout";
import { proposedOutputName } from "./outputName";

export const DEFAULT_EDITOR_HTML = "<div>Text für die zusätzliche PDF-Seite hier einfügen.</div>";

const DEFAULT_SIGNATURE_APP = "cyberdocGenius";
const CREATE_FALLBACK = "Die Bestätigung konnte nicht erstellt werden.";
const OPEN_DIALOG_FAILED = "Die Dateiauswahl konnte nicht geöffnet werden.";
const NO_TEXT = "Bitte geben Sie den Text ein, der eingefügt werden soll.";
const DRAG_DROP_UNAVAILABLE = "Drag-and-drop konnte nicht initialisiert werden.";
const EDITOR_HINT =
  "Oben (bis zur Überschrift nach der ersten Leerzeile) ohne „-----“. Fließtext darunter im Blocksatz; " +
  "Absatzenden und eingefügte Leerabsätze mit „-----“ bis zum Rand. Formatierung aus Word wird übernommen.";

enum HandOver {
  No,
  Yes,
}

function failureText(failure: unknown, fallback: string): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "string") return failure;
  return fallback;
}

// Automated sessions (the GUI tests) may ask for the layout of the editor's
// current content; ordinary use never sees this.
function exposeLayoutForAutomation(surface: HTMLElement | null): () => void {
  if (!surface || !navigator.webdriver) return () => undefined;
  const target = window as unknown as { kaveloBankLayout?: () => unknown };
  target.kaveloBankLayout = () => layoutSignaturePage(surface);
  return () => {
    delete target.kaveloBankLayout;
  };
}

// "PDF mit Text zusammenfügen": the chosen PDF gets the editor's text as
// extra pages, laid out here and drawn by the back end.
export function BankSignaturePage() {
  const [pdfPath, setPdfPath] = useState("");
  const [hasText, setHasText] = useState(true);
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<FileResult | null>(null);
  const [signatureAppId, setSignatureAppId] = useState(DEFAULT_SIGNATURE_APP);
  const [dragOver, setDragOver] = useState(false);
  const editor = useRef<HTMLDivElement | null>(null);
  const creatingNow = useRef(false);

  const signatureApp = getSignatureApp(signatureAppId);
  const handOver = useSignatureHandOver(signatureApp.id);
  const { handingOver, dismiss: dismissHandOver } = handOver;
  const handOverOffered = isWindowsPlatform() && signatureApp.supportedPlatforms.includes("windows");
  const canCreate = pdfPath !== "" && hasText && !creating;

  const takePdf = useCallback((path: string) => {
    setPdfPath(path);
    setResult(null);
    setError(null);
    dismissHandOver();
  }, [dismissHandOver]);

  useEffect(() => {
    let left = false;
    getSettings().then(
      (settings) => {
        const id = settings.integrations?.pdfTextSignatureApp;
        if (!left && typeof id === "string" && id !== "") setSignatureAppId(id);
      },
      () => undefined, // The page keeps its default signature application.
    );

    let unsubscribe: (() => void) | null = null;
    const onDragDrop = (event: DragDropEvent) => {
      if (left) return;
      setDragOver(event.type === "enter" || event.type === "over");
      if (event.type !== "drop") return;
      const outcome = takeDroppedPdf(event.paths);
      if (outcome.kind === "pdf") takePdf(outcome.path);
      else setError(outcome.message);
    };
    subscribeDragDrop(onDragDrop).then(
      (end) => {
        if (left) end();
        else unsubscribe = end;
      },
      () => {
        if (!left) setError(DRAG_DROP_UNAVAILABLE);
      },
    );
    const hideLayout = exposeLayoutForAutomation(editor.current);
    return () => {
      left = true;
      unsubscribe?.();
      hideLayout();
    };
  }, [takePdf]);

  const choosePdf = async () => {
    try {
      const path = await choosePdfFile();
      if (path) takePdf(path);
    } catch (failure) {
      setError(commandErrorText(failure, OPEN_DIALOG_FAILED));
    }
  };

  const createConfirmation = async (withHandOver: HandOver) => {
    const surface = editor.current;
    if (!surface || creatingNow.current) return;
    creatingNow.current = true;
    setCreating(true);
    setError(null);
    dismissHandOver();
    setResult(null);
    try {
      const path = pdfPath;
      const layout = layoutSignaturePage(surface);
      if (!layout.pages.some((page) => page.items.length > 0)) {
        setError(NO_TEXT);
        return;
      }
      const outputPath = await chooseOutputPath(proposedOutputName(path), "pdfText");
      if (!outputPath) return;
      const answer = await createBankSignatureConfirmation(
        { pdfPath: path, pageWidth: layout.pageWidth, pageHeight: layout.pageHeight, pages: layout.pages },
        outputPath,
      );
      setResult(answer);
      if (withHandOver === HandOver.Yes) await handOver.handOver(answer.filePath);
    } catch (failure) {
      setError(failureText(failure, CREATE_FALLBACK));
    } finally {
      creatingNow.current = false;
      setCreating(false);
    }
  };

  return (
    <main className="page" data-page="bank-signature">
      <div className="page-head">
        <div>
          <h1>PDF mit Text zusammenfügen</h1>
          <p>Formatierter Text auf eigener PDF-Seite · Blocksatz</p>
        </div>
      </div>
      <div className="form-grid">
        <div className={dragOver ? "file-picker drop-surface is-dragging" : "file-picker drop-surface"}>
          <FileCheck2 size={34} aria-hidden="true" />
          <strong>{pdfPath ? fileNameFromPath(pdfPath) : "Keine PDF ausgewählt"}</strong>
          <span className="file-picker-hint">PDF auswählen oder hineinziehen</span>
          <Button variant="secondary" icon={<FileUp size={18} aria-hidden="true" />} onClick={() => void choosePdf()}>
            PDF auswählen
          </Button>
        </div>
        <div className="form-stack">
          <div className="field">
            <span className="field-label">Text für die neue PDF-Seite</span>
            <RichTextEditor ref={editor} initialHtml={DEFAULT_EDITOR_HTML} onChange={setHasText} />
            <span className="field-hint">{EDITOR_HINT}</span>
          </div>
          <div className="notice">
            <strong>PDF-Ergänzung</strong>
            <span>Der Text wird als eigene Seite im Blocksatz an die ausgewählte PDF angehängt.</span>
          </div>
          <div className="split-action-bar">
            <Button variant="secondary" disabled={!canCreate} onClick={() => void createConfirmation(HandOver.No)}>
              {creating ? "Wird zusammengefügt…" : "Nur zusammenführen"}
            </Button>
            {handOverOffered ? (
              <Button
                variant="primary"
                icon={<MonitorUp size={18} aria-hidden="true" />}
                disabled={!canCreate || handingOver}
                onClick={() => void createConfirmation(HandOver.Yes)}
              >
                {creating || handingOver ? "Wird verarbeitet…" : `Zusammenführen und in ${signatureApp.label} öffnen`}
              </Button>
            ) : null}
          </div>
        </div>
      </div>
      {error ? <p className="error-message">{error}</p> : null}
      <ResultPanel result={result} />
      <SignatureAppDialog
        open={handOver.message !== null}
        message={handOver.message ?? ""}
        busy={handingOver}
        onRetry={handOver.retry}
        onClose={dismissHandOver}
      />
    </main>
  );
}
