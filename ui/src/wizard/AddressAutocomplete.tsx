// The address field with suggestions from the geocoding service: a search
// 300 ms after the last change of the trimmed text (three characters at
// least), the running request of an older text aborted, the list below the
// field. Only text that the user put into this field (typed, or picked from
// its list) is sent to the service: a text that arrives from elsewhere (the
// parser, another person taking the card's place) starts no search.
import { useEffect, useId, useRef, useState, type FocusEvent } from "react";
import { addressSearchUrl, toAddressSuggestion, type AddressSuggestion, type GeocoderFeature } from "./addressSuggestions";
import { GEOCODER_BASE_URL, GEOCODER_BBOX } from "./geocoderConfig";

export const ADDRESS_SEARCH_DELAY_MS = 300;
export const ADDRESS_SEARCH_FAILED = "Adressvorschläge konnten nicht geladen werden.";

export interface AddressAutocompleteProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  onPlaceSelect?: (suggestion: AddressSuggestion) => void;
  placeholder?: string;
  // The wizard's message when the field is required and empty.
  error?: string;
}

async function searchAddresses(query: string, signal: AbortSignal): Promise<AddressSuggestion[]> {
  const response = await fetch(addressSearchUrl(GEOCODER_BASE_URL, query, GEOCODER_BBOX), { signal });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const body: unknown = await response.json();
  const features = (body as { features?: unknown } | null)?.features;
  if (!Array.isArray(features)) throw new Error("no features");
  return features.map((feature, index) => toAddressSuggestion(feature as GeocoderFeature, index));
}

export function AddressAutocomplete({ label, value, onChange, onPlaceSelect, placeholder, error: missing }: AddressAutocompleteProps) {
  const inputId = useId();
  const labelId = `${inputId}-label`;
  const missingId = `${inputId}-missing`;
  const root = useRef<HTMLDivElement>(null);
  const [suggestions, setSuggestions] = useState<AddressSuggestion[]>([]);
  const [open, setOpen] = useState(false);
  const [searching, setSearching] = useState(false);
  const [error, setError] = useState("");
  const query = value.trim();
  // The text the field had when it appeared is no new query: a search starts
  // only once the text changes.
  const lastQuery = useRef(query);
  // The trimmed text of the user's last edit or pick in this field, until
  // the search effect has seen it.
  const ownQuery = useRef<string | null>(null);
  const searchCount = useRef(0);

  useEffect(() => {
    if (query === lastQuery.current) return undefined;
    lastQuery.current = query;
    const fromUser = ownQuery.current === query;
    ownQuery.current = null;
    if (!fromUser || Array.from(query).length < 3) {
      setSuggestions([]);
      setError("");
      setSearching(false);
      return undefined;
    }
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      const search = ++searchCount.current;
      setSearching(true);
      setError("");
      searchAddresses(query, controller.signal)
        .then(
          (found) => {
            if (!controller.signal.aborted) setSuggestions(found);
          },
          () => {
            if (controller.signal.aborted) return;
            setError(ADDRESS_SEARCH_FAILED);
            setSuggestions([]);
          },
        )
        .finally(() => {
          if (search === searchCount.current) setSearching(false);
        });
    }, ADDRESS_SEARCH_DELAY_MS);
    return () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [query]);

  useEffect(() => {
    if (!open) return undefined;
    function closeOutside(event: PointerEvent) {
      if (root.current && event.target instanceof Node && !root.current.contains(event.target)) setOpen(false);
    }
    document.addEventListener("pointerdown", closeOutside);
    return () => document.removeEventListener("pointerdown", closeOutside);
  }, [open]);

  function edit(text: string) {
    ownQuery.current = text.trim();
    onChange(text);
  }

  // Leaving the field for anything but its own list closes the list, so that
  // it does not cover the fields the user moves on to.
  function closeUnlessInside(event: FocusEvent<HTMLDivElement>) {
    const next = event.relatedTarget;
    if (!(next instanceof Node) || !event.currentTarget.contains(next)) setOpen(false);
  }

  function pick(suggestion: AddressSuggestion) {
    edit(suggestion.addressLine !== "" ? suggestion.addressLine : suggestion.formattedAddress);
    onPlaceSelect?.(suggestion);
    setSuggestions([]);
    setOpen(false);
  }

  return (
    <div className="address-autocomplete" ref={root} onBlur={closeUnlessInside}>
      <label className="field" htmlFor={inputId}>
        <span className="field-label" id={labelId}>
          {label}
        </span>
        <input
          id={inputId}
          className={missing ? "input input-invalid" : "input"}
          aria-labelledby={labelId}
          aria-invalid={missing ? true : undefined}
          aria-describedby={missing ? missingId : undefined}
          autoComplete="off"
          value={value}
          placeholder={placeholder}
          onChange={(event) => {
            setOpen(true);
            edit(event.target.value);
          }}
          onFocus={() => setOpen(true)}
        />
        {searching ? <span className="field-hint">Adressen werden gesucht...</span> : null}
        {error ? <span className="field-error-text">{error}</span> : null}
        {missing ? (
          <span className="field-error-text" id={missingId}>
            {missing}
          </span>
        ) : null}
      </label>
      {open && suggestions.length > 0 ? (
        // A press on the list keeps the focus in the field until the click
        // has picked, whether or not the engine focuses buttons on a click.
        <ul className="suggestion-list" onMouseDown={(event) => event.preventDefault()}>
          {suggestions.map((suggestion) => (
            <li key={suggestion.id}>
              <button type="button" onClick={() => pick(suggestion)}>
                <strong>{suggestion.title}</strong>
                <span>{suggestion.subtitle}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
