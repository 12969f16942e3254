// The fields that both person editors share: names, birth date and address.
import type { ReactNode } from "react";
import { AddressAutocomplete } from "./AddressAutocomplete";
import type { AddressSuggestion } from "./addressSuggestions";
import { isoToDisplayDate } from "./dates";
import { DateInput } from "./DateInput";
import { Field, TextInput } from "./fields";
import type { Person } from "./persons";
import { GENDER_OPTIONS } from "./relations";

export type PersonKey = Exclude<keyof Person, "rawText">;
export type PersonChange = (key: keyof Person, value: string) => void;

export function GenderField({ value, disabled, onChange }: { value: string; disabled?: boolean; onChange: (value: string) => void }) {
  return (
    <Field label="Geschlecht *">
      <select className="input" value={value} disabled={disabled} onChange={(event) => onChange(event.target.value)}>
        {GENDER_OPTIONS.map((gender) => (
          <option key={gender} value={gender}>
            {gender}
          </option>
        ))}
      </select>
    </Field>
  );
}

export function TextField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <Field label={label}>
      <TextInput value={value} onChange={(event) => onChange(event.target.value)} />
    </Field>
  );
}

// Vorname to Staat, in the order both editors show them.
export function PersonDetailFields({ person, onChange, gender }: { person: Person; onChange: PersonChange; gender: ReactNode }) {
  function placeSelected(suggestion: AddressSuggestion) {
    // The town without its postcode, as the party parser stores it, so that a
    // person prints alike however the address was entered.
    onChange("ort", suggestion.town !== "" ? suggestion.town : person.ort);
    onChange("staat", suggestion.country !== "" ? suggestion.country : person.staat);
  }
  return (
    <>
      {gender}
      <TextField label="Vorname *" value={person.vorname} onChange={(value) => onChange("vorname", value)} />
      <TextField label="Nachname *" value={person.nachname} onChange={(value) => onChange("nachname", value)} />
      <Field label="Geburtsdatum *">
        <DateInput value={isoToDisplayDate(person.geburtsdatum)} onChange={(value) => onChange("geburtsdatum", value)} />
      </Field>
      <AddressAutocomplete
        label="Adresse *"
        value={person.adresse}
        placeholder="Straße und Hausnummer"
        onChange={(value) => onChange("adresse", value)}
        onPlaceSelect={placeSelected}
      />
      <TextField label="Ort *" value={person.ort} onChange={(value) => onChange("ort", value)} />
      <TextField label="Staat *" value={person.staat} onChange={(value) => onChange("staat", value)} />
    </>
  );
}
