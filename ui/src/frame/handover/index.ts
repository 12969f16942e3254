export { mapSignatureAppError } from "./mapSignatureAppError";
export { openPdfInSignatureApp } from "./openPdfInSignatureApp";
export { ResultPanel } from "./ResultPanel";
export type { ResultPanelProps } from "./ResultPanel";
export { SignatureAppDialog } from "./SignatureAppDialog";
export type { SignatureAppDialogProps } from "./SignatureAppDialog";
export { useSignatureHandOver } from "./useSignatureHandOver";
export type { SignatureHandOver } from "./useSignatureHandOver";
