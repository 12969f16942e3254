// Features do not import each other's internals: what several of them need
// lives in the frame or the theme. Only App, in the frame, puts the features
// together.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative, resolve, sep } from "node:path";
import { describe, expect, it } from "vitest";

const src = resolve(__dirname, "..");
const FEATURES = ["bank", "merge", "settings", "updates", "wizard"];

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

function importedFeature(file: string, specifier: string): string | null {
  if (!specifier.startsWith(".")) return null;
  const top = relative(src, resolve(file, "..", specifier)).split(sep)[0];
  return FEATURES.includes(top) ? top : null;
}

describe("feature boundaries", () => {
  it.each(FEATURES)("%s imports no other feature", (feature) => {
    const crossings: string[] = [];
    for (const file of sourceFiles(join(src, feature))) {
      for (const match of readFileSync(file, "utf8").matchAll(/\bfrom\s+["']([^"']+)["']/g)) {
        const target = importedFeature(file, match[1]);
        if (target !== null && target !== feature) crossings.push(`${relative(src, file)} → ${match[1]}`);
      }
    }
    expect(crossings).toEqual([]);
  });

  it("sees an import of another feature as a crossing", () => {
    expect(importedFeature(join(src, "settings", "SettingsPage.tsx"), "../updates/useUpdater")).toBe("updates");
    expect(importedFeature(join(src, "settings", "SettingsPage.tsx"), "../frame/updaterState")).toBeNull();
  });
});
