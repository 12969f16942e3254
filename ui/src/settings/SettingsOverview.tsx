import { RefreshCw } from "lucide-react";
import { Button } from "../frame/Button";
import type { SaveDirKind, Settings } from "../frame/commands/types";
import { useTheme } from "../theme";
import type { ThemeMode } from "../theme";
import type { Updater } from "../frame/updaterState";
import { SaveFolderRow } from "./SaveFolderRow";
import { NavRow, SettingsHead, UnreadableRow } from "./SettingsRows";
import type { SettingsSubPage } from "./types";
import { updateStatusText } from "./updateStatusText";

export type FolderKind = Exclude<SaveDirKind, "default">;

export interface SettingsOverviewProps {
  settings: Settings | null;
  // The program's sentence when get_settings failed.
  loadFailure: string | null;
  // The sentence of a failed folder choice and the folder it belongs to.
  folderError?: { kind: FolderKind; text: string } | null;
  updater: Updater;
  onChooseFolder: (kind: FolderKind) => void;
  onOpen: (page: SettingsSubPage) => void;
}

const UPDATE_BUSY = new Set(["checking", "downloading", "installing"]);

export function SettingsOverview({ settings, loadFailure, folderError = null, updater, onChooseFolder, onOpen }: SettingsOverviewProps) {
  const { mode, setMode } = useTheme();
  const errorOf = (kind: FolderKind) => (folderError?.kind === kind ? folderError.text : undefined);
  return (
    <>
      <SettingsHead title="Einstellungen" subtitle="Lokale Anwendung" />
      <div className="settings-list">
        <div className="settings-row">
          <div>
            <strong>Design</strong>
            <span>Theme für die Benutzeroberfläche</span>
          </div>
          <select
            className="input theme-select"
            aria-label="Theme auswählen"
            value={mode}
            onChange={(event) => setMode(event.target.value as ThemeMode)}
          >
            <option value="system">System</option>
            <option value="light">Hell</option>
            <option value="dark">Dunkel</option>
          </select>
        </div>
        {settings === null && loadFailure !== null ? (
          <UnreadableRow title="Einstellungen nicht lesbar" sentence={loadFailure} />
        ) : null}
        <SaveFolderRow
          title="PDF mit Text"
          subtitle="Speicherort für PDFs mit zusätzlicher Textseite"
          path={settings?.pdfTextSaveDir ?? null}
          unreadable={loadFailure !== null}
          error={errorOf("pdfText")}
          onChoose={() => onChooseFolder("pdfText")}
        />
        <SaveFolderRow
          title="PDFs zusammenführen"
          subtitle="Speicherort für zusammengeführte PDF-Dateien"
          path={settings?.pdfMergeSaveDir ?? null}
          unreadable={loadFailure !== null}
          error={errorOf("pdfMerge")}
          onChoose={() => onChooseFolder("pdfMerge")}
        />
        <SaveFolderRow
          title="Verträge"
          subtitle="Speicherort für erzeugte Vertragsdokumente"
          path={settings?.documentSaveDir ?? null}
          unreadable={loadFailure !== null}
          error={errorOf("documents")}
          onChoose={() => onChooseFolder("documents")}
        />
        <NavRow title="Stammdaten" subtitle="Notare und weitere Stammdaten verwalten" onOpen={() => onOpen("stammdaten")} />
        <NavRow title="Kontakt" subtitle="Ansprechpartner für Kavelo" onOpen={() => onOpen("kontakt")} />
        <div className="settings-row">
          <div>
            <strong>Updates</strong>
            <span>{updateStatusText(updater)}</span>
            {updater.error ? <code className="settings-error-code">{updater.error}</code> : null}
          </div>
          <Button
            icon={<RefreshCw size={18} aria-hidden="true" />}
            disabled={UPDATE_BUSY.has(updater.status)}
            onClick={() => updater.checkForUpdates(true)}
          >
            Nach Updates suchen
          </Button>
        </div>
        <NavRow title="System & Verbindungen" subtitle="Internet, PDF/A und Updates prüfen" onOpen={() => onOpen("system")} />
      </div>
    </>
  );
}
