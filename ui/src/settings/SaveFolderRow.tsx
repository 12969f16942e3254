import { FolderOpen } from "lucide-react";
import { Button } from "../frame/Button";

export interface SaveFolderRowProps {
  title: string;
  subtitle: string;
  path: string | null;
  // The settings could not be read: the path is unknown, not on its way.
  unreadable?: boolean;
  onChoose: () => void;
}

// A save folder with its path and the button that changes it.
export function SaveFolderRow({ title, subtitle, path, unreadable = false, onChoose }: SaveFolderRowProps) {
  return (
    <div className="settings-row">
      <div>
        <strong>{title}</strong>
        <span>{subtitle}</span>
        <code>{path ?? (unreadable ? "Nicht verfügbar" : "Wird geladen…")}</code>
      </div>
      <Button icon={<FolderOpen size={18} aria-hidden="true" />} onClick={onChoose}>
        Auswählen
      </Button>
    </div>
  );
}
