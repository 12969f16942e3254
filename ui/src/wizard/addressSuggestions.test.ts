import { describe, expect, it } from "vitest";
import { addressSearchUrl, toAddressSuggestion } from "./addressSuggestions";

describe("toAddressSuggestion", () => {
  it.each([
    [
      "a full address",
      { properties: { street: "Ringstraße", housenumber: "10", postcode: "4020", city: "Linz", state: "Oberösterreich", country: "Österreich" }, geometry: { coordinates: [14.28, 48.3] } },
      2,
      { id: "14.28-48.3-2", title: "Ringstraße 10", subtitle: "4020 Linz, Oberösterreich, Österreich", addressLine: "Ringstraße 10", cityLine: "4020 Linz", town: "Linz", country: "Österreich", formattedAddress: "Ringstraße 10, 4020 Linz, Österreich" },
    ],
    [
      "a name instead of a street, a district instead of a town",
      { properties: { name: "Stephansplatz", postcode: "1010", district: "Innere Stadt", country: "Austria" }, geometry: { coordinates: [] } },
      0,
      { id: "address-0", title: "Stephansplatz", subtitle: "1010 Innere Stadt, Austria", addressLine: "Stephansplatz", cityLine: "1010 Innere Stadt", town: "Innere Stadt", country: "Austria", formattedAddress: "Stephansplatz, 1010 Innere Stadt, Austria" },
    ],
    [
      "no street, name or house number, no town and no country",
      { properties: { postcode: "4600" } },
      1,
      { id: "address-1", title: "Adresse", subtitle: "4600, Österreich", addressLine: "4600, Österreich", cityLine: "4600", town: "", country: "Österreich", formattedAddress: "4600, Österreich" },
    ],
  ])("%s", (_case, feature, index, suggestion) => {
    expect(toAddressSuggestion(feature, index)).toEqual(suggestion);
  });

  it("form-encodes the query keys in their order", () => {
    expect(addressSearchUrl("https://geo.example/api/", "Straße 5, Wels", "9.4,46.3,17.3,49.1")).toBe(
      "https://geo.example/api/?q=Stra%C3%9Fe+5%2C+Wels&lang=de&limit=6&bbox=9.4%2C46.3%2C17.3%2C49.1",
    );
  });
});
