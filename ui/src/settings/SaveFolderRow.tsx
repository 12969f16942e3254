import { FolderOpen } from "lucide-react";
import { useEffect, useRef } from "react";
import { Button } from "../frame/Button";

export interface SaveFolderRowProps {
  title: string;
  subtitle: string;
  path: string | null;
  // The settings could not be read: the path is unknown, not on its way.
  unreadable?: boolean;
  // Why the last choice of a folder failed.
  error?: string;
  onChoose: () => void;
}

// A save folder with its path and the button that changes it.
export function SaveFolderRow({ title, subtitle, path, unreadable = false, error, onChoose }: SaveFolderRowProps) {
  const message = useRef<HTMLElement>(null);
  // The row grows by the message: all of it is brought into view.
  useEffect(() => {
    if (error !== undefined) message.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);
  return (
    <div className="settings-row">
      <div>
        <strong>{title}</strong>
        <span>{subtitle}</span>
        <code>{path ?? (unreadable ? "Nicht verfügbar" : "Wird geladen…")}</code>
        {error !== undefined ? (
          <code className="settings-error-code" role="alert" ref={message}>
            {error}
          </code>
        ) : null}
      </div>
      <Button icon={<FolderOpen size={18} aria-hidden="true" />} onClick={onChoose}>
        Auswählen
      </Button>
    </div>
  );
}
