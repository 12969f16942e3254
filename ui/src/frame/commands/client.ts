// The page's operations on the program: one per command the page uses, and
// the file dialogs by role. No cache: every operation asks afresh.
import { invoke } from "../shell/bridge";
import { openDialog, saveDialog, type DialogFilter } from "../shell/dialogs";
import { downloadDir } from "../shell/paths";
import { commandErrorText } from "./errors";
import { defaultSavePath } from "./paths";
import type {
  AppInfo,
  BankSignatureForm,
  DiagnosticsReport,
  DocumentForm,
  FileResult,
  Notar,
  NotarInput,
  SaveDirKind,
  Settings,
} from "./types";

const PDF_FILTER: DialogFilter[] = [{ name: "PDF-Dateien", extensions: ["pdf"] }];

export function getAppInfo(): Promise<AppInfo> {
  return invoke<AppInfo>("get_app_info");
}

export function getConnectivityDiagnostics(): Promise<DiagnosticsReport> {
  return invoke<DiagnosticsReport>("get_connectivity_diagnostics");
}

export function getSettings(): Promise<Settings> {
  return invoke<Settings>("get_settings");
}

// Asks for a folder and stores it under the kind; null (and no command) when
// the dialog was cancelled.
export async function chooseSaveFolder(kind: SaveDirKind): Promise<Settings | null> {
  const chosen = await openDialog({ title: "Speicherordner auswählen", directory: true, multiple: false });
  if (typeof chosen !== "string" || chosen === "") return null;
  return invoke<Settings>("set_save_dir", { kind, path: chosen });
}

export function addNotar(notar: NotarInput): Promise<Settings> {
  return invoke<Settings>("add_notar", { notar });
}

export function updateNotar(notar: Notar): Promise<Settings> {
  return invoke<Settings>("update_notar", { notar });
}

export function deleteNotar(id: string): Promise<Settings> {
  return invoke<Settings>("delete_notar", { id });
}

export function mergePdfs(paths: string[], outputPath: string): Promise<FileResult> {
  return invoke<FileResult>("merge_pdfs", { paths, outputPath });
}

export async function createBankSignatureConfirmation(form: BankSignatureForm, outputPath: string): Promise<FileResult> {
  try {
    return await invoke<FileResult>("create_bank_signature_confirmation", { form, outputPath });
  } catch (failure) {
    throw new Error(commandErrorText(failure, "Die Bestätigung konnte nicht erstellt werden."));
  }
}

export function createDocument(form: DocumentForm): Promise<FileResult[]> {
  return invoke<FileResult[]>("create_document", { form });
}

// The chosen PDFs; an empty list when cancelled.
export async function choosePdfFiles(): Promise<string[]> {
  const chosen = await openDialog({
    title: "PDF-Dateien auswählen",
    multiple: true,
    directory: false,
    filters: PDF_FILTER,
  });
  if (Array.isArray(chosen)) return chosen as string[];
  if (typeof chosen === "string") return [chosen];
  return [];
}

// The chosen PDF; null when cancelled.
export async function choosePdfFile(): Promise<string | null> {
  const chosen = await openDialog({
    title: "PDF-Datei auswählen",
    multiple: false,
    directory: false,
    filters: PDF_FILTER,
  });
  return typeof chosen === "string" && chosen !== "" ? chosen : null;
}

// The folder the settings hold for the kind, read afresh so that a folder
// changed a moment ago takes effect. Merging and the bank page need no
// notary: when the settings cannot be read (a damaged settings.json), they
// go on with the Downloads folder, or with none when even that is unknown.
async function proposedFolder(kind: "pdfText" | "pdfMerge"): Promise<string> {
  try {
    const settings = await getSettings();
    return (kind === "pdfText" ? settings.pdfTextSaveDir : settings.pdfMergeSaveDir) ?? "";
  } catch {
    return downloadDir().catch(() => "");
  }
}

// Asks where to save a PDF, proposing the file name in the folder of
// proposedFolder; null when cancelled.
export async function chooseOutputPath(defaultFileName: string, kind: "pdfText" | "pdfMerge"): Promise<string | null> {
  const folder = await proposedFolder(kind);
  const chosen = await saveDialog({
    title: "PDF speichern",
    defaultPath: defaultSavePath(folder, defaultFileName),
    filters: PDF_FILTER,
  });
  return typeof chosen === "string" && chosen !== "" ? chosen : null;
}
