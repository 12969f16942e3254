// The colour theme: kept in local storage, applied to the document element.

export type ThemeMode = "system" | "light" | "dark";

export const THEME_STORAGE_KEY = "notar.theme.mode";
export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

// The stored mode; anything but the exact texts reads as "system".
export function readThemeMode(): ThemeMode {
  let stored: string | null = null;
  try {
    stored = window.localStorage.getItem(THEME_STORAGE_KEY);
  } catch {
    stored = null;
  }
  return stored === "light" || stored === "dark" || stored === "system" ? stored : "system";
}

export function storeThemeMode(mode: ThemeMode): void {
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, mode);
  } catch {
    // Without storage the mode still holds for this run.
  }
}

// In "system" the attribute is absent and the style sheet follows the
// system's preference by itself.
export function applyThemeMode(mode: ThemeMode): void {
  const root = document.documentElement;
  if (mode === "system") root.removeAttribute("data-theme");
  else root.setAttribute("data-theme", mode);
}
