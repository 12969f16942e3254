import { PersonDetailFields, GenderField, TextField, type PersonChange } from "./PersonFields";
import { PersonRawImport } from "./PersonRawImport";
import type { Person } from "./persons";

export interface PrincipalEditorProps {
  person: Person;
  onChange: PersonChange;
  onParseRawText: () => void;
}

export function PrincipalEditor({ person, onChange, onParseRawText }: PrincipalEditorProps) {
  return (
    <div className="person-editor">
      <PersonRawImport rawText={person.rawText} onChange={(value) => onChange("rawText", value)} onParse={onParseRawText} />
      <div className="person-grid">
        <TextField label="Titel" value={person.titel} onChange={(value) => onChange("titel", value)} />
        <PersonDetailFields
          person={person}
          onChange={onChange}
          gender={<GenderField value={person.geschlecht} onChange={(value) => onChange("geschlecht", value)} />}
        />
      </div>
    </div>
  );
}
