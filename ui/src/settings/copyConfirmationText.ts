// The confirmation of a copied address, in the browser's language.
export function copyConfirmationText(language: string = navigator.language ?? ""): string {
  return language.toLowerCase().startsWith("de") ? "In die Zwischenablage kopiert" : "Copied to clipboard";
}
