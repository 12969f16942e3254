// The records that the program's commands take and answer.

export interface AppInfo {
  name: string;
  version: string;
}

export type CheckStatus = "ok" | "warn" | "error" | "unknown";

export interface DiagnosticCheck {
  id: string;
  label: string;
  status: CheckStatus;
  message: string;
  latencyMs: number | null;
}

export interface DiagnosticsReport {
  checkedAt: string;
  checks: DiagnosticCheck[];
}

export interface Notar {
  id: string;
  titel: string;
  vorname: string;
  nachname: string;
  zusatz: string;
  isSubstitute: boolean;
  substitutesFor: string[];
}

export type NotarInput = Omit<Notar, "id">;

export interface RelationEntry {
  id: string;
  name: string;
  gender: string;
}

export interface IntegrationSettings {
  pdfTextSignatureApp: string;
  documentTextProfile: string;
}

export interface Settings {
  defaultSaveDir: string;
  pdfTextSaveDir: string;
  pdfMergeSaveDir: string;
  documentSaveDir: string;
  notaries: Notar[];
  notaryDefaultsRemoved: boolean;
  coreNotariesSeeded: boolean;
  relations: RelationEntry[];
  integrations: IntegrationSettings;
}

// The folder that set_save_dir changes; the page sends only the last three.
export type SaveDirKind = "default" | "pdfText" | "pdfMerge" | "documents";

export interface FileResult {
  filePath: string;
  fileName: string;
  message: string;
  warning?: string;
}

export interface SignatureItem {
  x: number;
  y: number;
  text: string;
  font: string;
  size: number;
  color: [number, number, number];
  underline: boolean;
  width: number;
}

export interface SignaturePage {
  items: SignatureItem[];
}

export interface BankSignatureForm {
  pdfPath: string;
  footerText?: string;
  pageWidth: number;
  pageHeight: number;
  pages: SignaturePage[];
}

export interface PersonDetails {
  titel: string;
  geschlecht: string;
  vorname: string;
  nachname: string;
  geburtsdatum: string;
  adresse: string;
  ort: string;
  staat: string;
  rawText?: string;
}

export interface AuthorizedPerson extends PersonDetails {
  rolle: string;
  relationCode: string;
  customRelation: string;
  priority: number | null;
}

export interface DocumentForm {
  documentTitle: string;
  sourceText: string;
  notar: string;
  notarId: string;
  representedNotarId: string;
  principal: PersonDetails;
  authorizedPeople: AuthorizedPerson[];
  createPdf: boolean;
}
