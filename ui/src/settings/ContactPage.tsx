import { Copy } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import type { ContactEntry } from "./contacts";
import { copyConfirmationText } from "./copyConfirmationText";
import { SettingsHead } from "./SettingsRows";

const TOAST_MS = 2000;

function ContactRow({ entry, onCopy }: { entry: ContactEntry; onCopy: (email: string) => void }) {
  return (
    <div className="settings-row compact">
      <div>
        <strong>{entry.name}</strong>
        <span>{entry.description}</span>
      </div>
      <div className="contact-email-actions">
        <span className="contact-email-text">{entry.email}</span>
        <button
          type="button"
          className="icon-button subtle contact-copy-button"
          aria-label={`${entry.email} kopieren`}
          title={copyConfirmationText()}
          onClick={() => onCopy(entry.email)}
        >
          <Copy size={18} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}

// The people to ask about Kavelo, with their addresses to copy.
export function ContactPage({ entries }: { entries: readonly ContactEntry[] }) {
  const [toastShown, setToastShown] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  const copy = async (email: string) => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    try {
      await navigator.clipboard.writeText(email);
    } catch {
      setToastShown(false);
      return;
    }
    setToastShown(true);
    timer.current = setTimeout(() => {
      timer.current = null;
      setToastShown(false);
    }, TOAST_MS);
  };

  return (
    <>
      <SettingsHead title="Kontakt" subtitle="Ansprechpartner für Kavelo" />
      <div className="settings-list contact-list">
        {entries.map((entry) => (
          <ContactRow key={entry.email} entry={entry} onCopy={(email) => void copy(email)} />
        ))}
      </div>
      {toastShown ? (
        <div className="copy-toast" role="status" aria-live="polite">
          {copyConfirmationText()}
        </div>
      ) : null}
    </>
  );
}
