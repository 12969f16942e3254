import { Download, RefreshCw, X } from "lucide-react";
import { Button } from "../frame/Button";
import { formatBytes } from "./formatBytes";
import type { Updater } from "../frame/updaterState";

// Whether the dialogue is shown for the service's state.
export function isUpdateOverlayVisible(updater: Pick<Updater, "status" | "lastCheckWasManual">): boolean {
  switch (updater.status) {
    case "available":
    case "downloading":
    case "installing":
    case "installed":
      return true;
    case "error":
      return updater.lastCheckWasManual;
    default:
      return false;
  }
}

// The update dialogue over the whole window.
export function UpdateOverlay({ updater }: { updater: Updater }) {
  if (!isUpdateOverlayVisible(updater)) return null;
  const { status, progress } = updater;
  const failed = status === "error";
  const busy = status === "downloading" || status === "installing";
  const description = failed
    ? updater.error
    : `Version ${updater.currentVersion ?? "aktuell"} kann auf Version ${updater.nextVersion ?? "neu"} aktualisiert werden.`;
  const percent = progress?.percent ?? null;
  return (
    <div className="update-overlay">
      <section className="update-card" role="dialog" aria-modal="true" aria-labelledby="update-title">
        <div className="update-head">
          <div className="update-icon">
            {failed ? <RefreshCw size={22} aria-hidden="true" /> : <Download size={22} aria-hidden="true" />}
          </div>
          <div>
            <h2 id="update-title">{failed ? "Updatesuche fehlgeschlagen" : "Update verfügbar"}</h2>
            <p>{description}</p>
          </div>
          {busy ? null : (
            <button
              type="button"
              className="icon-button subtle"
              aria-label="Update-Meldung schließen"
              onClick={updater.dismissUpdate}
            >
              <X size={18} aria-hidden="true" />
            </button>
          )}
        </div>
        {busy ? (
          <div className="update-progress">
            <div className="update-progress-meta">
              <span>{status === "downloading" ? "Download läuft" : "Installation läuft"}</span>
              <strong>{percent !== null ? `${percent} %` : `${formatBytes(progress?.downloaded ?? 0)} geladen`}</strong>
            </div>
            <div className="update-progress-track" aria-hidden="true">
              <span style={{ width: `${percent ?? 12}%` }} />
            </div>
          </div>
        ) : null}
        {status === "available" ? (
          <div className="row-actions update-actions">
            <Button variant="ghost" onClick={updater.dismissUpdate}>
              Später
            </Button>
            <Button variant="primary" icon={<Download size={18} aria-hidden="true" />} onClick={updater.installUpdate}>
              Update installieren
            </Button>
          </div>
        ) : null}
        {failed ? (
          <div className="row-actions update-actions">
            <Button variant="ghost" onClick={updater.dismissUpdate}>
              Schließen
            </Button>
            {/* Where there is no update search, searching again cannot help. */}
            {updater.supported ? (
              <Button
                variant="primary"
                icon={<RefreshCw size={18} aria-hidden="true" />}
                onClick={() => updater.checkForUpdates(true)}
              >
                Erneut suchen
              </Button>
            ) : null}
          </div>
        ) : null}
      </section>
    </div>
  );
}
