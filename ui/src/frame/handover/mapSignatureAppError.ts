// Turns a failed hand-over ("CODE: detail") into the message the user sees.

const MESSAGES: Record<string, string> = {
  PDF_NOT_FOUND: "Die PDF-Datei wurde nicht gefunden. Bitte erstellen oder wählen Sie die PDF erneut aus.",
  CYBERDOC_NOT_RUNNING: "cyberDOC Genius ist nicht geöffnet. Öffne cyberDOC und versuche es dann noch einmal.",
  CYBERDOC_ACTIVATION_FAILED:
    "cyberDOC Genius läuft, konnte aber nicht in den Vordergrund geholt werden. Bitte öffnen Sie das cyberDOC-Fenster und versuchen Sie es erneut. Falls der Fehler bleibt, müssen Kavelo und cyberDOC mit derselben Berechtigungsstufe laufen.",
  CYBERDOC_CLIPBOARD_FAILED:
    "Der PDF-Pfad konnte nicht in die Windows-Zwischenablage geschrieben werden. Bitte schließen Sie andere Zwischenablage-Programme und versuchen Sie es erneut.",
  CYBERDOC_INPUT_FAILED:
    "cyberDOC Genius wurde gefunden, aber die automatische Eingabe konnte nicht ausgeführt werden. Bitte bringen Sie das cyberDOC-Fenster in den Vordergrund und versuchen Sie es erneut.",
  SIGNATURE_APP_UNSUPPORTED: "Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert.",
};

const GENERIC_PREFIX = "Die PDF konnte nicht in der ausgewählten Signatur-App geöffnet werden";

export function mapSignatureAppError(failure: unknown): string {
  const text = failure instanceof Error ? failure.message : failure === undefined || failure === null ? "" : String(failure);
  const colon = text.indexOf(":");
  const code = colon < 0 ? text : text.slice(0, colon);
  if (Object.prototype.hasOwnProperty.call(MESSAGES, code)) return MESSAGES[code];
  const detail = colon < 0 ? "" : text.slice(colon + 1).trim();
  if (detail !== "") return `${GENERIC_PREFIX}: ${detail}`;
  return `${GENERIC_PREFIX}. Bitte versuchen Sie es erneut.`;
}
