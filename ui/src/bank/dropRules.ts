// What a drop of files onto the window means for the bank signature page.

export type DropOutcome = { kind: "pdf"; path: string } | { kind: "error"; message: string };

export const NO_PDF_DROPPED = "Bitte eine PDF-Datei hineinziehen.";
export const SEVERAL_PDFS_DROPPED = "Bitte nur eine PDF-Datei hineinziehen.";

export function takeDroppedPdf(paths: readonly string[]): DropOutcome {
  const pdfs = paths.filter((path) => path.toLowerCase().endsWith(".pdf"));
  if (pdfs.length === 0) return { kind: "error", message: NO_PDF_DROPPED };
  if (pdfs.length > 1) return { kind: "error", message: SEVERAL_PDFS_DROPPED };
  return { kind: "pdf", path: pdfs[0] };
}
