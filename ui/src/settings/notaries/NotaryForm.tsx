import { Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../../frame/Button";
import type { NotarInput } from "../../frame/commands/types";
import { SettingsHead } from "../SettingsRows";

export interface NotaryFormProps {
  form: NotarInput;
  editing: boolean;
  // A save or a delete runs: both buttons wait for it.
  busy: boolean;
  onChange: (form: NotarInput) => void;
  onSave: () => void;
  onDelete: () => void;
}

function FormField({ label, required = false, className = "", children }: {
  label: string;
  required?: boolean;
  className?: string;
  children: ReactNode;
}) {
  return (
    <label className={`field ${className}`.trim()}>
      <span className="field-label">
        {label}
        {required ? <span aria-hidden="true"> *</span> : null}
      </span>
      {children}
    </label>
  );
}

// A new or a stored notary: name parts and function.
export function NotaryForm({ form, editing, busy, onChange, onSave, onDelete }: NotaryFormProps) {
  const text = (key: "titel" | "vorname" | "nachname" | "zusatz") => ({
    className: "input",
    type: "text",
    value: form[key],
    onChange: (event: { target: { value: string } }) => onChange({ ...form, [key]: event.target.value }),
  });
  return (
    <>
      <SettingsHead title={editing ? "Notar bearbeiten" : "Notar anlegen"} subtitle="Titel, Name und Funktion" />
      <div className="settings-form">
        <div className="form-grid">
          <FormField label="Titel">
            <input {...text("titel")} placeholder="z. B. Magister" />
          </FormField>
          <FormField label="Vorname">
            <input {...text("vorname")} />
          </FormField>
          <FormField label="Nachname" required>
            <input {...text("nachname")} required aria-required="true" />
          </FormField>
          <FormField label="Nachgestellter Namenszusatz">
            <input {...text("zusatz")} placeholder="z. B. Master of Laws" />
          </FormField>
          <FormField label="Funktion" className="settings-function-field">
            <select
              className="input"
              value={form.isSubstitute ? "substitute" : "notary"}
              onChange={(event) => onChange({ ...form, isSubstitute: event.target.value === "substitute" })}
            >
              <option value="notary">Notar</option>
              <option value="substitute">Notarsubstitut</option>
            </select>
          </FormField>
        </div>
        <div className="row-actions settings-form-actions">
          <Button variant="primary" disabled={busy || form.nachname.trim() === ""} onClick={onSave}>
            {editing ? "Änderungen speichern" : "Anlegen"}
          </Button>
          {editing ? (
            <Button variant="danger" icon={<Trash2 size={18} aria-hidden="true" />} disabled={busy} onClick={onDelete}>
              Löschen
            </Button>
          ) : null}
        </div>
      </div>
    </>
  );
}
