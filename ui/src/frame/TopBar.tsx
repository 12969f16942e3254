import { ArrowLeft, House, Settings } from "lucide-react";
import { Button } from "./Button";
import type { PageId } from "./pages";

export interface TopBarProps {
  page: PageId;
  settingsNested: boolean;
  version: string | null;
  onBack: () => void;
  onHome: () => void;
  onSettings: () => void;
}

export function TopBar({ page, settingsNested, version, onBack, onHome, onSettings }: TopBarProps) {
  const onDashboard = page === "dashboard";
  return (
    <header className="topbar">
      <div className="nav-slot">
        {onDashboard ? null : (
          <div className="nav-cluster">
            <Button variant="ghost" icon={<ArrowLeft size={18} aria-hidden="true" />} aria-label="Zurück" onClick={onBack}>
              Zurück
            </Button>
            {page === "settings" && settingsNested ? (
              <button type="button" className="icon-button" aria-label="Zur Startseite" title="Zur Startseite" onClick={onHome}>
                <House size={20} aria-hidden="true" />
              </button>
            ) : null}
          </div>
        )}
      </div>
      <div className="brand">
        <span>Kavelo</span>
        {version !== null ? <small>Version {version}</small> : null}
      </div>
      <div className="nav-slot nav-slot-right">
        {onDashboard ? (
          <button type="button" className="icon-button" aria-label="Einstellungen" title="Einstellungen" onClick={onSettings}>
            <Settings size={20} aria-hidden="true" />
          </button>
        ) : null}
      </div>
    </header>
  );
}
