// Where the address suggestions come from: the search endpoint of a geocoding
// service of the Photon kind, whose host is a build setting
// (security.addressSuggestionBase of config/app.json).
declare const __ADDRESS_SUGGESTION_BASE__: string;

export const GEOCODER_BASE_URL = `${__ADDRESS_SUGGESTION_BASE__}/api/`;

// Western longitude, southern latitude, eastern longitude, northern latitude:
// a box around Austria.
export const GEOCODER_BBOX = "9.4,46.3,17.3,49.1";
