export { ThemeProvider, useTheme } from "./ThemeProvider";
export type { ThemeContextValue } from "./ThemeProvider";
export { applyThemeMode, readThemeMode, storeThemeMode, THEME_STORAGE_KEY } from "./themeStore";
export type { ThemeMode } from "./themeStore";
