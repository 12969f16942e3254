import { invoke } from "../shell/bridge";
import { mapSignatureAppError } from "./mapSignatureAppError";

// Hands a PDF to the signature application; a failure carries the page's own
// message for its code.
export async function openPdfInSignatureApp(pdfPath: string, integrationId: string): Promise<void> {
  try {
    await invoke<null>("open_pdf_in_signature_app", { pdfPath, integrationId });
  } catch (failure) {
    throw new Error(mapSignatureAppError(failure));
  }
}
