import { describe, expect, it } from "vitest";
import { mapSignatureAppError } from "./mapSignatureAppError";

const GENERIC = "Die PDF konnte nicht in der ausgewählten Signatur-App geöffnet werden. Bitte versuchen Sie es erneut.";
const WITH_DETAIL = "Die PDF konnte nicht in der ausgewählten Signatur-App geöffnet werden: ";

const NOT_FOUND = "Die PDF-Datei wurde nicht gefunden. Bitte erstellen oder wählen Sie die PDF erneut aus.";
const NOT_RUNNING = "cyberDOC Genius ist nicht geöffnet. Öffne cyberDOC und versuche es dann noch einmal.";
const ACTIVATION =
  "cyberDOC Genius läuft, konnte aber nicht in den Vordergrund geholt werden. Bitte öffnen Sie das cyberDOC-Fenster und versuchen Sie es erneut. Falls der Fehler bleibt, müssen Kavelo und cyberDOC mit derselben Berechtigungsstufe laufen.";
const CLIPBOARD =
  "Der PDF-Pfad konnte nicht in die Windows-Zwischenablage geschrieben werden. Bitte schließen Sie andere Zwischenablage-Programme und versuchen Sie es erneut.";
const INPUT =
  "cyberDOC Genius wurde gefunden, aber die automatische Eingabe konnte nicht ausgeführt werden. Bitte bringen Sie das cyberDOC-Fenster in den Vordergrund und versuchen Sie es erneut.";
const UNSUPPORTED = "Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert.";

describe("mapSignatureAppError", () => {
  it.each<[string, unknown, string]>([
    ["PDF_NOT_FOUND with the back end's sentence", "PDF_NOT_FOUND: Die PDF-Datei wurde nicht gefunden.", NOT_FOUND],
    ["PDF_NOT_FOUND from the script", "PDF_NOT_FOUND: Datei fehlt", NOT_FOUND],
    ["CYBERDOC_NOT_RUNNING", "CYBERDOC_NOT_RUNNING: javaw.exe läuft nicht", NOT_RUNNING],
    ["CYBERDOC_ACTIVATION_FAILED", "CYBERDOC_ACTIVATION_FAILED: SetForegroundWindow", ACTIVATION],
    ["CYBERDOC_CLIPBOARD_FAILED", "CYBERDOC_CLIPBOARD_FAILED: busy", CLIPBOARD],
    ["CYBERDOC_INPUT_FAILED", "CYBERDOC_INPUT_FAILED: SendKeys", INPUT],
    ["SIGNATURE_APP_UNSUPPORTED", "SIGNATURE_APP_UNSUPPORTED: Für die ausgewählte Signatur-App ist noch keine Übergabe implementiert.", UNSUPPORTED],
    ["a bare known code", "CYBERDOC_NOT_RUNNING", NOT_RUNNING],
    ["a known code with an empty detail", "PDF_NOT_FOUND:", NOT_FOUND],
    ["an error object with a known code", new Error("CYBERDOC_INPUT_FAILED: x"), INPUT],
    ["CYBERDOC_OPEN_FAILED with the script's output", "CYBERDOC_OPEN_FAILED:   PowerShell konnte nicht gestartet werden: fehlt \n", WITH_DETAIL + "PowerShell konnte nicht gestartet werden: fehlt"],
    ["the detail keeps its later colons", "CYBERDOC_OPEN_FAILED: a: b: c", WITH_DETAIL + "a: b: c"],
    ["an error object with an unknown code", new Error("CYBERDOC_OPEN_FAILED: Ausgabe"), WITH_DETAIL + "Ausgabe"],
    ["a known code in lower case", "pdf_not_found: weg", WITH_DETAIL + "weg"],
    ["a known code with a blank before it", " PDF_NOT_FOUND: weg", WITH_DETAIL + "weg"],
    ["a known code with a blank after it", "PDF_NOT_FOUND : weg", WITH_DETAIL + "weg"],
    ["a text without a known code but with a colon", "Unbekannter Befehl: x", WITH_DETAIL + "x"],
    ["a code followed by only blanks", "CYBERDOC_OPEN_FAILED:    ", GENERIC],
    ["a text without a colon", "etwas ging schief", GENERIC],
    ["an empty text", "", GENERIC],
    ["an error object with an empty message", new Error(""), GENERIC],
    ["nothing", undefined, GENERIC],
    ["null", null, GENERIC],
    ["an object", { code: "PDF_NOT_FOUND" }, GENERIC],
  ])("%s", (_case, failure, expected) => {
    expect(mapSignatureAppError(failure)).toBe(expected);
  });
});
