import { createContext, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import { applyThemeMode, DARK_SCHEME_QUERY, readThemeMode, storeThemeMode, type ThemeMode } from "./themeStore";

export interface ThemeContextValue {
  mode: ThemeMode;
  setMode: (mode: ThemeMode) => void;
}

const outsideProvider: ThemeContextValue = { mode: "system", setMode: () => undefined };

const ThemeContext = createContext<ThemeContextValue>(outsideProvider);

export function ThemeProvider({ children }: { children?: ReactNode }) {
  const [mode, setMode] = useState<ThemeMode>(readThemeMode);

  // Before the first paint, so a stored theme shows without a flash.
  useLayoutEffect(() => {
    applyThemeMode(mode);
    storeThemeMode(mode);
  }, [mode]);

  useEffect(() => {
    if (mode !== "system" || typeof window.matchMedia !== "function") return undefined;
    const query = window.matchMedia(DARK_SCHEME_QUERY);
    const reapply = () => applyThemeMode("system");
    query.addEventListener("change", reapply);
    return () => query.removeEventListener("change", reapply);
  }, [mode]);

  const value = useMemo<ThemeContextValue>(() => ({ mode, setMode }), [mode]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  return useContext(ThemeContext);
}
