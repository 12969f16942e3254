import type { Updater } from "../frame/updaterState";

type UpdateRowState = Pick<Updater, "supported" | "status" | "currentVersion" | "nextVersion" | "progress">;

// The one line of the "Updates" row for the update service's state.
export function updateStatusText(updater: UpdateRowState): string {
  if (!updater.supported) return "Automatische Updatesuche ist aktuell nur unter Windows aktiv.";
  switch (updater.status) {
    case "checking":
      return "Updatesuche läuft...";
    case "not-available":
      return `Keine Updates verfügbar. Version ${updater.currentVersion ?? ""} ist aktuell.`;
    case "available":
      return `Update ${updater.nextVersion ?? ""} verfügbar.`;
    case "downloading": {
      const percent = updater.progress?.percent ?? null;
      return percent !== null ? `Update wird heruntergeladen: ${percent} %.` : "Update wird heruntergeladen.";
    }
    case "installing":
      return "Update wird installiert. Die App startet danach neu.";
    case "installed":
      return "Update wurde installiert. Neustart wird vorbereitet.";
    case "error":
      return "Die Updatesuche konnte nicht abgeschlossen werden.";
    default:
      return `Installierte Version: ${updater.currentVersion || "unbekannt"}.`;
  }
}
