import { FolderOpen } from "lucide-react";
import { Button } from "../frame/Button";

export interface SaveFolderRowProps {
  title: string;
  subtitle: string;
  path: string | null;
  onChoose: () => void;
}

// A save folder with its path and the button that changes it.
export function SaveFolderRow({ title, subtitle, path, onChoose }: SaveFolderRowProps) {
  return (
    <div className="settings-row">
      <div>
        <strong>{title}</strong>
        <span>{subtitle}</span>
        <code>{path ?? "Wird geladen…"}</code>
      </div>
      <Button icon={<FolderOpen size={18} aria-hidden="true" />} onClick={onChoose}>
        Auswählen
      </Button>
    </div>
  );
}
