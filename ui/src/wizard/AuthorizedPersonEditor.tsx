import type { AuthorizedPerson } from "../frame/commands";
import type { AuthorizedPersonFieldKey } from "./completeness";
import { controlClass, Field, TextInput } from "./fields";
import { GenderField, PersonDetailFields, TextField, type FieldErrors } from "./PersonFields";
import { PersonRawImport } from "./PersonRawImport";
import { PERSON_ROLES } from "./persons";
import { CUSTOM_RELATION, CUSTOM_RELATION_LABEL, genderForRelationCode, RELATION_OPTIONS } from "./relations";

export type AuthorizedPersonChange = (key: keyof AuthorizedPerson, value: string) => void;

export interface AuthorizedPersonEditorProps {
  person: AuthorizedPerson;
  onChange: AuthorizedPersonChange;
  onParseRawText: () => void;
  relationConflict?: string;
  // The fields that the wizard marks as missing, with their messages.
  errors?: FieldErrors<AuthorizedPersonFieldKey>;
}

export function AuthorizedPersonEditor({ person, onChange, onParseRawText, relationConflict, errors = {} }: AuthorizedPersonEditorProps) {
  const genderFixed = genderForRelationCode(person.relationCode) !== undefined;
  return (
    <div className="person-editor">
      <PersonRawImport rawText={person.rawText} onChange={(value) => onChange("rawText", value)} onParse={onParseRawText} />
      <div className="person-grid">
        <Field label="Rolle *" error={errors.rolle}>
          {(marks) => (
            <select
              {...marks}
              className={controlClass("input", marks)}
              value={person.rolle}
              onChange={(event) => onChange("rolle", event.target.value)}
            >
              {PERSON_ROLES.map((role) => (
                <option key={role} value={role}>
                  {role}
                </option>
              ))}
            </select>
          )}
        </Field>
        <TextField label="Titel" value={person.titel} onChange={(value) => onChange("titel", value)} />
        <PersonDetailFields
          person={person}
          onChange={onChange}
          errors={errors}
          gender={
            <GenderField
              value={person.geschlecht}
              disabled={genderFixed}
              error={errors.geschlecht}
              onChange={(value) => onChange("geschlecht", value)}
            />
          }
        />
        <Field label="Relation *" hint={relationConflict} error={errors.relationCode}>
          {(marks) => (
            <select
              {...marks}
              className={relationConflict ? "input input-invalid" : controlClass("input", marks)}
              aria-invalid={relationConflict ? true : marks["aria-invalid"]}
              value={person.relationCode}
              onChange={(event) => onChange("relationCode", event.target.value)}
            >
              <option value="">Bitte auswählen</option>
              {RELATION_OPTIONS.map((option) => (
                <option key={option.code} value={option.code}>
                  {option.label}
                </option>
              ))}
              <option value={CUSTOM_RELATION}>{CUSTOM_RELATION_LABEL}</option>
            </select>
          )}
        </Field>
        {person.relationCode === CUSTOM_RELATION ? (
          <Field label="Sonderrelation *" error={errors.customRelation}>
            {(marks) => (
              <TextInput
                {...marks}
                placeholder="z. B. Vertrauensperson"
                value={person.customRelation}
                onChange={(event) => onChange("customRelation", event.target.value)}
              />
            )}
          </Field>
        ) : null}
      </div>
    </div>
  );
}
