import { FilePen, Files, FileText, type LucideIcon } from "lucide-react";

export type PageId = "dashboard" | "bank-signature" | "pdf-merge" | "document-generation" | "settings";

export type ModulePageId = "bank-signature" | "pdf-merge" | "document-generation";

export interface DashboardModule {
  id: ModulePageId;
  title: string;
  eyebrow: string;
  icon: LucideIcon;
}

// The start page's tiles, in this order.
export const dashboardModules: readonly DashboardModule[] = [
  { id: "bank-signature", title: "PDF mit Text zusammenfügen", eyebrow: "PDF + Text", icon: FilePen },
  { id: "pdf-merge", title: "PDFs zusammenführen", eyebrow: "PDF", icon: Files },
  { id: "document-generation", title: "Vertrag erstellen", eyebrow: "Vertrag", icon: FileText },
];
