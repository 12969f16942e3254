import { MonitorUp, X } from "lucide-react";
import type { MouseEvent } from "react";
import { Button } from "../Button";

export interface SignatureAppDialogProps {
  open: boolean;
  message: string;
  busy?: boolean;
  onRetry: () => void;
  onClose: () => void;
}

// The failed hand-over's message, with a second try.
export function SignatureAppDialog({ open, message, busy = false, onRetry, onClose }: SignatureAppDialogProps) {
  if (!open || message === "") return null;
  const closeOnOutsidePress = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <div className="dialog-overlay" role="presentation" onMouseDown={closeOnOutsidePress}>
      <div className="dialog-card" role="dialog" aria-modal="true" aria-labelledby="cyberdoc-dialog-title">
        <div className="dialog-head">
          <div className="dialog-icon">
            <MonitorUp size={22} aria-hidden="true" />
          </div>
          <div>
            <h2 id="cyberdoc-dialog-title">cyberDOC Genius öffnen</h2>
            <p>{message}</p>
          </div>
          <button type="button" className="icon-button subtle" aria-label="Meldung schließen" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="dialog-actions">
          <Button variant="ghost" onClick={onClose}>
            Schließen
          </Button>
          <Button variant="primary" icon={<MonitorUp size={18} aria-hidden="true" />} disabled={busy} onClick={onRetry}>
            {busy ? "Wird geöffnet…" : "Erneut öffnen"}
          </Button>
        </div>
      </div>
    </div>
  );
}
