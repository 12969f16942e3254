import { Plus } from "lucide-react";
import { formatNotaryName } from "../../frame/commands/notary";
import type { Notar } from "../../frame/commands/types";
import { CompactRow, NavRow, SettingsHead, UnreadableRow } from "../SettingsRows";

export interface NotaryListProps {
  notaries: readonly Notar[];
  // The program's sentence when the settings, and with them the notaries,
  // could not be read.
  loadFailure?: string | null;
  onAdd: () => void;
  onEdit: (notar: Notar) => void;
}

// The stored notaries and substitutes, in stored order.
export function NotaryList({ notaries, loadFailure = null, onAdd, onEdit }: NotaryListProps) {
  const title = (
    <div className="settings-title-row">
      <h1>Notare</h1>
      <button
        type="button"
        className="icon-button settings-add-notary-button"
        aria-label="Notar anlegen"
        title="Notar anlegen"
        onClick={onAdd}
      >
        <Plus size={20} aria-hidden="true" />
      </button>
    </div>
  );
  return (
    <>
      <SettingsHead title={title} subtitle="Zum Bearbeiten einen Notar auswählen" className="settings-mitarbeiter-head" />
      <div className="settings-list">
        {notaries.length === 0 && loadFailure !== null ? (
          <UnreadableRow title="Notare nicht verfügbar" sentence={loadFailure} />
        ) : notaries.length === 0 ? (
          <CompactRow
            title="Keine Notare vorhanden"
            subtitle="Über das Plus neben der Überschrift einen neuen Notar anlegen."
          />
        ) : (
          notaries.map((notar) => <NavRow key={notar.id} title={formatNotaryName(notar)} onOpen={() => onEdit(notar)} />)
        )}
      </div>
    </>
  );
}
