// "PDFs zusammenführen": the user gathers PDFs into a list (open dialog or
// files dropped onto the window), orders them by dragging rows, and merges
// them into one PDF; on Windows the merged file can go on to the signature
// application.
import { GripVertical, MonitorUp, Plus, Trash2, X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Button } from "../frame/Button";
import { chooseOutputPath, choosePdfFiles, getSettings, mergePdfs } from "../frame/commands/client";
import { commandErrorText } from "../frame/commands/errors";
import { fileNameFromPath } from "../frame/commands/paths";
import { isWindowsPlatform } from "../frame/commands/platform";
import { defaultIntegrations, getSignatureApp } from "../frame/commands/registries";
import type { FileResult } from "../frame/commands/types";
import { ResultPanel } from "../frame/handover/ResultPanel";
import { SignatureAppDialog, useSignatureHandOver } from "../frame/handover";
import { subscribeDragDrop, type DragDropEvent } from "../frame/shell/events";
import { DocumentOutlineIcon } from "./DocumentOutlineIcon";
import { appendNewPaths, countText, pdfPathsOf } from "./reorder";
import { useRowDrag } from "./useRowDrag";
import { useRowGlide } from "./useRowGlide";

const ONLY_PDFS = "Bitte nur PDF-Dateien hineinziehen.";

export function PdfMergePage() {
  const [files, setFiles] = useState<string[]>([]);
  const [result, setResult] = useState<FileResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [merging, setMerging] = useState(false);
  const [signatureAppId, setSignatureAppId] = useState(defaultIntegrations.pdfTextSignatureApp);
  const [dragOver, setDragOver] = useState(false);
  // The newest list, for handlers that run between renderings.
  const mirror = useRef<string[]>([]);
  const listElement = useRef<HTMLDivElement>(null);

  const replaceFiles = useCallback((next: string[]) => {
    mirror.current = next;
    setFiles(next);
  }, []);

  const drag = useRowDrag(mirror, replaceFiles, listElement);
  const signatureApp = getSignatureApp(signatureAppId);
  const handOver = useSignatureHandOver(signatureApp.id);
  const { handingOver } = handOver;
  const handOverOffered = isWindowsPlatform() && signatureApp.supportedPlatforms.includes("windows");
  const canMerge = files.length >= 2 && !merging;
  const rowDragged = drag.draggedPath !== null;
  useRowGlide(listElement, files, rowDragged);

  const addPdfPaths = useCallback(
    (paths: string[], fromDrop: boolean) => {
      setError(null);
      const pdfs = pdfPathsOf(paths);
      if (pdfs.length === 0) {
        if (fromDrop || paths.length > 0) setError(ONLY_PDFS);
        return;
      }
      replaceFiles(appendNewPaths(mirror.current, pdfs));
    },
    [replaceFiles],
  );

  useEffect(() => {
    let left = false;
    getSettings().then(
      (settings) => {
        if (!left) setSignatureAppId(settings.integrations?.pdfTextSignatureApp || defaultIntegrations.pdfTextSignatureApp);
      },
      () => undefined,
    );
    let unsubscribe: (() => void) | null = null;
    const onDragDrop = (event: DragDropEvent) => {
      if (left || drag.isDragging()) return;
      if (event.type === "enter" || event.type === "over") setDragOver(true);
      else if (event.type === "leave") setDragOver(false);
      else {
        setDragOver(false);
        addPdfPaths(event.paths, true);
      }
    };
    subscribeDragDrop(onDragDrop).then(
      (end) => {
        if (left) end();
        else unsubscribe = end;
      },
      () => {
        if (!left) setError("Drag-and-drop konnte nicht initialisiert werden.");
      },
    );
    return () => {
      left = true;
      unsubscribe?.();
    };
    // Subscribed once per visit of the page.
  }, []);

  const addThroughDialog = async () => {
    setError(null);
    let chosen: string[];
    try {
      chosen = await choosePdfFiles();
    } catch (failure) {
      setError(commandErrorText(failure, "Die Dateiauswahl konnte nicht geöffnet werden."));
      return;
    }
    addPdfPaths(chosen, false);
  };

  const runMerge = async (withHandOver: boolean) => {
    const snapshot = [...mirror.current];
    setMerging(true);
    setError(null);
    setResult(null);
    try {
      const outputPath = await chooseOutputPath("zusammengefuehrt.pdf", "pdfMerge");
      if (outputPath === null) return;
      const merged = await mergePdfs(snapshot, outputPath);
      setResult(merged);
      if (withHandOver) await handOver.handOver(merged.filePath);
    } catch (failure) {
      setError(commandErrorText(failure, "PDFs konnten nicht zusammengeführt werden."));
    } finally {
      setMerging(false);
    }
  };

  const removePath = (path: string) => replaceFiles(mirror.current.filter((listed) => listed !== path));
  const clearAll = () => {
    replaceFiles([]);
    setResult(null);
  };

  return (
    <main className="page" data-page="pdf-merge">
      <div className="page-head">
        <div>
          <h1>PDFs zusammenführen</h1>
          <p>{countText(files.length)}</p>
        </div>
        <Button variant="primary" icon={<Plus size={18} aria-hidden="true" />} onClick={() => void addThroughDialog()}>
          PDF auswählen
        </Button>
      </div>

      <section className={`work-surface drop-surface${dragOver ? " is-dragging" : ""}`}>
        {files.length === 0 ? (
          <button type="button" className="empty-dropzone" onClick={() => void addThroughDialog()}>
            <DocumentOutlineIcon />
            <span>PDF-Dateien auswählen oder hineinziehen</span>
          </button>
        ) : (
          <>
            <div className="drop-hint">
              PDFs aus dem Finder hier hineinziehen oder über „PDF auswählen” hinzufügen.
            </div>
            <div className={`file-list${rowDragged ? " is-reordering" : ""}`} ref={listElement}>
              {files.map((path) => {
                const name = fileNameFromPath(path);
                return (
                  <div
                    key={path}
                    className={`file-row${drag.draggedPath === path ? " is-drag-placeholder" : ""}`}
                    data-file-path={path}
                  >
                    <button
                      type="button"
                      className="file-drag-handle"
                      aria-label={`${name} verschieben`}
                      title="Zum Sortieren ziehen"
                      onPointerDown={(event) => drag.startRowDrag(event, path)}
                    >
                      <GripVertical size={18} aria-hidden="true" />
                    </button>
                    <strong>{name}</strong>
                    <button
                      type="button"
                      className="icon-button subtle"
                      aria-label={`${name} entfernen`}
                      disabled={rowDragged}
                      onClick={() => removePath(path)}
                    >
                      <X size={18} aria-hidden="true" />
                    </button>
                  </div>
                );
              })}
            </div>
          </>
        )}
        <div className="action-bar">
          <Button
            variant="ghost"
            icon={<Trash2 size={18} aria-hidden="true" />}
            disabled={files.length === 0 || merging || rowDragged}
            onClick={clearAll}
          >
            Leeren
          </Button>
          <Button disabled={!canMerge} onClick={() => void runMerge(false)}>
            {merging ? "Wird erstellt…" : "Nur zusammenführen"}
          </Button>
          {handOverOffered ? (
            <Button
              variant="primary"
              icon={<MonitorUp size={18} aria-hidden="true" />}
              disabled={!canMerge || handingOver}
              onClick={() => void runMerge(true)}
            >
              {merging || handingOver ? "Wird verarbeitet…" : `Zusammenführen und in ${signatureApp.label} öffnen`}
            </Button>
          ) : null}
        </div>
      </section>

      {drag.floating !== null
        ? createPortal(
            <div
              className="file-row file-row-floating"
              aria-hidden="true"
              style={{
                left: drag.floating.x,
                top: drag.floating.y,
                width: drag.floating.width,
                height: drag.floating.height,
              }}
            >
              <span className="file-drag-handle">
                <GripVertical size={18} aria-hidden="true" />
              </span>
              <strong>{drag.floating.label}</strong>
            </div>,
            document.body,
          )
        : null}

      {error !== null ? <p className="error-message">{error}</p> : null}
      <ResultPanel result={result} />
      <SignatureAppDialog
        open={handOver.message !== null}
        message={handOver.message ?? ""}
        busy={handingOver}
        onRetry={handOver.retry}
        onClose={handOver.dismiss}
      />
    </main>
  );
}
