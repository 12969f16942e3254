import { act, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThemeProvider, useTheme } from "./ThemeProvider";
import { applyThemeMode, readThemeMode, storeThemeMode, THEME_STORAGE_KEY, type ThemeMode } from "./themeStore";

// A stand-in for the system's colour preference that counts its listeners.
function stubColourScheme() {
  const listeners = new Set<() => void>();
  const query = {
    matches: false,
    media: "(prefers-color-scheme: dark)",
    addEventListener: vi.fn((_type: string, listener: () => void) => listeners.add(listener)),
    removeEventListener: vi.fn((_type: string, listener: () => void) => listeners.delete(listener)),
  };
  const matchMedia = vi.fn(() => query);
  vi.stubGlobal("matchMedia", matchMedia);
  return {
    listeners,
    matchMedia,
    change() {
      listeners.forEach((listener) => listener());
    },
  };
}

const root = () => document.documentElement;

function ModeSwitch() {
  const { mode, setMode } = useTheme();
  return (
    <>
      <output>{mode}</output>
      {(["system", "light", "dark"] as ThemeMode[]).map((value) => (
        <button key={value} onClick={() => setMode(value)}>
          {value}
        </button>
      ))}
    </>
  );
}

afterEach(() => vi.unstubAllGlobals());

describe("theme store", () => {
  it.each<[string | null, ThemeMode]>([
    [null, "system"],
    ["light", "light"],
    ["dark", "dark"],
    ["system", "system"],
    ["", "system"],
    ["Dark", "system"],
    ["LIGHT", "system"],
    [" dark", "system"],
    ["sepia", "system"],
  ])("reads %j as %j", (stored, expected) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    expect(readThemeMode()).toBe(expected);
  });

  it("stores the mode text under notar.theme.mode", () => {
    storeThemeMode("dark");
    expect(localStorage.getItem("notar.theme.mode")).toBe("dark");
  });

  it("sets the attribute for light and dark and removes it for system", () => {
    applyThemeMode("dark");
    expect(root().getAttribute("data-theme")).toBe("dark");
    applyThemeMode("light");
    expect(root().getAttribute("data-theme")).toBe("light");
    applyThemeMode("system");
    expect(root().hasAttribute("data-theme")).toBe(false);
  });
});

describe("ThemeProvider", () => {
  beforeEach(() => {
    stubColourScheme();
  });

  it.each<[string | null, ThemeMode, string | null]>([
    [null, "system", null],
    ["Dark", "system", null],
    ["sepia", "system", null],
    ["dark", "dark", "dark"],
    ["light", "light", "light"],
  ])("starts from the stored %j: mode %j, attribute %j, and writes the mode back", (stored, mode, attribute) => {
    if (stored !== null) localStorage.setItem(THEME_STORAGE_KEY, stored);
    render(
      <ThemeProvider>
        <ModeSwitch />
      </ThemeProvider>,
    );
    expect(screen.getByRole("status").textContent).toBe(mode);
    expect(root().getAttribute("data-theme")).toBe(attribute);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe(mode);
  });

  it("applies and stores every change at once", async () => {
    render(
      <ThemeProvider>
        <ModeSwitch />
      </ThemeProvider>,
    );
    await userEvent.click(screen.getByRole("button", { name: "dark" }));
    expect(root().getAttribute("data-theme")).toBe("dark");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");
    await userEvent.click(screen.getByRole("button", { name: "light" }));
    expect(root().getAttribute("data-theme")).toBe("light");
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
    await userEvent.click(screen.getByRole("button", { name: "system" }));
    expect(root().hasAttribute("data-theme")).toBe(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBe("system");
  });

  it("listens to the system's preference only in mode system", async () => {
    const scheme = stubColourScheme();
    const { unmount } = render(
      <ThemeProvider>
        <ModeSwitch />
      </ThemeProvider>,
    );
    expect(scheme.matchMedia).toHaveBeenCalledWith("(prefers-color-scheme: dark)");
    expect(scheme.listeners.size).toBe(1);
    // A change of the preference applies "system" again: the attribute stays absent.
    root().setAttribute("data-theme", "light");
    act(() => scheme.change());
    expect(root().hasAttribute("data-theme")).toBe(false);

    await userEvent.click(screen.getByRole("button", { name: "dark" }));
    expect(scheme.listeners.size).toBe(0);
    act(() => scheme.change());
    expect(root().getAttribute("data-theme")).toBe("dark");
    await userEvent.click(screen.getByRole("button", { name: "light" }));
    expect(scheme.listeners.size).toBe(0);

    await userEvent.click(screen.getByRole("button", { name: "system" }));
    expect(scheme.listeners.size).toBe(1);
    unmount();
    expect(scheme.listeners.size).toBe(0);
  });

  it("hands out the same value until the mode changes", async () => {
    const seen: unknown[] = [];
    function Recorder() {
      seen.push(useTheme());
      return <ModeSwitch />;
    }
    const { rerender } = render(
      <ThemeProvider>
        <Recorder />
      </ThemeProvider>,
    );
    rerender(
      <ThemeProvider>
        <Recorder />
      </ThemeProvider>,
    );
    expect(seen[seen.length - 1]).toBe(seen[0]);
    await userEvent.click(screen.getByRole("button", { name: "dark" }));
    expect(seen[seen.length - 1]).not.toBe(seen[0]);
  });
});

describe("useTheme outside a ThemeProvider", () => {
  it("answers system and a setMode that does nothing", () => {
    const { result } = renderHook(() => useTheme());
    expect(result.current.mode).toBe("system");
    act(() => result.current.setMode("dark"));
    expect(result.current.mode).toBe("system");
    expect(root().hasAttribute("data-theme")).toBe(false);
    expect(localStorage.getItem(THEME_STORAGE_KEY)).toBeNull();
  });
});
