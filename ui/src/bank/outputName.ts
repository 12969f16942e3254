// The name the save dialog proposes for the completed PDF: the chosen PDF's
// stem with "_mit_Text", so that the proposal is never the chosen file itself
// (the PDF text folder is often the folder the bank's PDFs arrive in). The
// user may still pick any name, the original's included.
import { fileNameFromPath } from "../frame/commands";

export const OUTPUT_SUFFIX = "_mit_Text";
const FALLBACK_NAME = "dokument.pdf";

export function proposedOutputName(pdfPath: string): string {
  const name = fileNameFromPath(pdfPath);
  if (name === "") return FALLBACK_NAME;
  const stem = name.replace(/\.pdf$/i, "");
  return `${stem === "" ? "dokument" : stem}${OUTPUT_SUFFIX}.pdf`;
}
