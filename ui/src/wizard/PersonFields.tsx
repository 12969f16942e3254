// The fields that both person editors share: names, birth date and address.
import { useState, type ReactNode } from "react";
import { AddressAutocomplete } from "./AddressAutocomplete";
import type { AddressSuggestion } from "./addressSuggestions";
import type { PersonFieldKey } from "./completeness";
import { dateProblem, dateProblemText, isoToDisplayDate } from "./dates";
import { DateInput } from "./DateInput";
import { controlClass, Field, TextInput } from "./fields";
import type { Person } from "./persons";
import { GENDER_OPTIONS } from "./relations";

export type PersonKey = Exclude<keyof Person, "rawText">;
export type PersonChange = (key: keyof Person, value: string) => void;
// The messages of fields that the wizard marks as missing, by key.
export type FieldErrors<Key extends string> = Partial<Record<Key, string>>;

export function GenderField({
  value,
  disabled,
  error,
  onChange,
}: {
  value: string;
  disabled?: boolean;
  error?: string;
  onChange: (value: string) => void;
}) {
  return (
    <Field label="Geschlecht *" error={error}>
      {(marks) => (
        <select
          {...marks}
          className={controlClass("input", marks)}
          value={value}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        >
          {GENDER_OPTIONS.map((gender) => (
            <option key={gender} value={gender}>
              {gender}
            </option>
          ))}
        </select>
      )}
    </Field>
  );
}

export function TextField({
  label,
  value,
  error,
  onChange,
}: {
  label: string;
  value: string;
  error?: string;
  onChange: (value: string) => void;
}) {
  return (
    <Field label={label} error={error}>
      {(marks) => <TextInput {...marks} value={value} onChange={(event) => onChange(event.target.value)} />}
    </Field>
  );
}

// The birth date with what is wrong with it beside the field: an impossible
// date at once, an incomplete one once the field is left, and whatever the
// wizard marks as missing.
export function BirthDateField({
  value,
  error,
  onChange,
}: {
  value: string;
  error?: string;
  onChange: (value: string) => void;
}) {
  // Whether the field was left with an incomplete date; the state changes
  // only then and when the field is entered again, so that entering and
  // leaving a field with a sound date draws nothing anew. An incomplete date
  // that the field shows when it appears was typed and left before.
  const [leftIncomplete, setLeftIncomplete] = useState(() => dateProblem(value) === "incomplete");
  const problem = dateProblem(value);
  const own = problem === "impossible" || (problem === "incomplete" && leftIncomplete) ? dateProblemText(value) : null;
  return (
    <Field label="Geburtsdatum *" error={error ?? own ?? undefined}>
      {(marks) => (
        <DateInput
          {...marks}
          value={isoToDisplayDate(value)}
          onChange={onChange}
          onFocus={() => {
            if (leftIncomplete) setLeftIncomplete(false);
          }}
          onBlur={() => {
            if (dateProblem(value) === "incomplete") setLeftIncomplete(true);
          }}
        />
      )}
    </Field>
  );
}

// Vorname to Staat, in the order both editors show them.
export function PersonDetailFields({
  person,
  onChange,
  gender,
  errors = {},
}: {
  person: Person;
  onChange: PersonChange;
  gender: ReactNode;
  errors?: FieldErrors<PersonFieldKey>;
}) {
  function placeSelected(suggestion: AddressSuggestion) {
    // The town without its postcode, as the party parser stores it, so that a
    // person prints alike however the address was entered.
    onChange("ort", suggestion.town !== "" ? suggestion.town : person.ort);
    onChange("staat", suggestion.country !== "" ? suggestion.country : person.staat);
  }
  return (
    <>
      {gender}
      <TextField label="Vorname *" value={person.vorname} error={errors.vorname} onChange={(value) => onChange("vorname", value)} />
      <TextField label="Nachname *" value={person.nachname} error={errors.nachname} onChange={(value) => onChange("nachname", value)} />
      <BirthDateField value={person.geburtsdatum} error={errors.geburtsdatum} onChange={(value) => onChange("geburtsdatum", value)} />
      <AddressAutocomplete
        label="Adresse *"
        value={person.adresse}
        placeholder="Straße und Hausnummer"
        error={errors.adresse}
        onChange={(value) => onChange("adresse", value)}
        onPlaceSelect={placeSelected}
      />
      <TextField label="Ort *" value={person.ort} error={errors.ort} onChange={(value) => onChange("ort", value)} />
      <TextField label="Staat *" value={person.staat} error={errors.staat} onChange={(value) => onChange("staat", value)} />
    </>
  );
}
