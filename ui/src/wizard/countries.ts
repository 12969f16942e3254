// The countries that an address may name, by their German names as the
// runtime's locale data spells them (long and short forms: "Vereinigte
// Staaten" and "USA"). Read once, on first use.

// Codes that name no country: private use, the unknown region, and groups.
const NOT_COUNTRIES = /^(AA|Q[M-Z]|X[A-JL-Z]|ZZ|EU|EZ|UN)$/;
const AUSTRIA = "Österreich";

let names: Map<string, string> | null = null;

function key(name: string): string {
  return name.trim().toLowerCase();
}

function countryNames(): Map<string, string> {
  if (names) return names;
  const found = new Map<string, string>([[key(AUSTRIA), AUSTRIA]]);
  try {
    const styles = [
      new Intl.DisplayNames(["de"], { type: "region", fallback: "none" }),
      new Intl.DisplayNames(["de"], { type: "region", style: "short", fallback: "none" }),
    ];
    for (let first = 65; first <= 90; first += 1) {
      for (let second = 65; second <= 90; second += 1) {
        const code = String.fromCharCode(first, second);
        if (NOT_COUNTRIES.test(code)) continue;
        for (const style of styles) {
          const name = style.of(code);
          if (name && name !== code && !found.has(key(name))) found.set(key(name), name);
        }
      }
    }
  } catch {
    // Without the runtime's region names only Austria is known.
  }
  names = found;
  return names;
}

/** The country that the text names as a whole, in any letter case, or null. */
export function countryNamed(text: string): string | null {
  return countryNames().get(key(text)) ?? null;
}

export function isAustria(country: string): boolean {
  return country === AUSTRIA;
}
