// The signature applications and the ways of reading pasted office text that
// the page knows.
import type { IntegrationSettings } from "./types";

export type PlatformId = "windows";

export interface SignatureApp {
  id: string;
  label: string;
  openButtonLabel: string;
  supportedPlatforms: PlatformId[];
}

export interface TextProfile {
  id: string;
  label: string;
  description: string;
}

export const defaultIntegrations: IntegrationSettings = {
  pdfTextSignatureApp: "cyberdocGenius",
  documentTextProfile: "kanzleiRoles",
};

export const signatureApps: readonly SignatureApp[] = [
  {
    id: "cyberdocGenius",
    label: "cyberDOC Genius",
    openButtonLabel: "In cyberDOC öffnen",
    supportedPlatforms: ["windows"],
  },
];

export const textProfiles: readonly TextProfile[] = [
  {
    id: "kanzleiRoles",
    label: "Kanzlei-Export mit Rollen",
    description: "Erkennt Parteien aus Textblöcken mit Rolle(n), Herr/Frau, Adresse und Geburtsdatum.",
  },
];

function lookUp<T extends { id: string }>(entries: readonly T[], id: string | null | undefined, fallbackId: string): T {
  const wanted = id === undefined || id === null || id === "" ? fallbackId : id;
  return (
    entries.find((entry) => entry.id === wanted) ??
    entries.find((entry) => entry.id === fallbackId) ??
    entries[0]
  );
}

export function getSignatureApp(id?: string | null): SignatureApp {
  return lookUp(signatureApps, id, defaultIntegrations.pdfTextSignatureApp);
}

export function getTextProfile(id?: string | null): TextProfile {
  return lookUp(textProfiles, id, defaultIntegrations.documentTextProfile);
}
