// One address suggestion out of a feature of the geocoding service's answer.

export interface AddressSuggestion {
  id: string;
  title: string;
  subtitle: string;
  addressLine: string;
  cityLine: string;
  /** The town alone, without the postcode: the form in which `ort` is stored. */
  town: string;
  country: string;
  formattedAddress: string;
}

export interface GeocoderFeature {
  properties?: Record<string, unknown> | null;
  geometry?: { coordinates?: unknown } | null;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function joinPresent(parts: string[], separator: string): string {
  return parts.filter((part) => part !== "").join(separator);
}

export function toAddressSuggestion(feature: GeocoderFeature, index: number): AddressSuggestion {
  const properties = feature?.properties ?? {};
  const street = text(properties.street) || text(properties.name);
  const addressLine = joinPresent([street, text(properties.housenumber)], " ").trim();
  const town = text(properties.city) || text(properties.district);
  const cityLine = joinPresent([text(properties.postcode), town], " ").trim();
  const country = text(properties.country) || "Österreich";
  const formattedAddress = joinPresent([addressLine, cityLine, country], ", ");
  const coordinates = feature?.geometry?.coordinates;
  const numbers = Array.isArray(coordinates) ? coordinates.filter((value) => typeof value === "number") : [];
  return {
    id: `${numbers.length > 0 ? numbers.join("-") : "address"}-${index}`,
    title: addressLine || "Adresse",
    subtitle: joinPresent([cityLine, text(properties.state), country], ", "),
    addressLine: addressLine || formattedAddress,
    cityLine,
    town,
    country,
    formattedAddress,
  };
}

// The search request's address: the query keys in their fixed order, form
// encoded (a blank as "+", a comma as "%2C").
export function addressSearchUrl(baseUrl: string, query: string, bbox: string): string {
  const parameters = new URLSearchParams([
    ["q", query],
    ["lang", "de"],
    ["limit", "6"],
    ["bbox", bbox],
  ]);
  return `${baseUrl}?${parameters.toString()}`;
}
