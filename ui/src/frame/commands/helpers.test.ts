import { afterEach, describe, expect, it, vi } from "vitest";
import { commandErrorText } from "./errors";
import { formatNotaryName } from "./notary";
import { defaultSavePath, fileNameFromPath } from "./paths";
import { isWindowsPlatform } from "./platform";
import { getSignatureApp, getTextProfile, signatureApps, textProfiles } from "./registries";

const FALLBACK = "PDFs konnten nicht zusammengeführt werden.";

describe("commandErrorText", () => {
  it.each<[string, unknown, string]>([
    ["an error object's message", new Error("Der Ordner ist nicht beschreibbar: /x"), "Der Ordner ist nicht beschreibbar: /x"],
    ["an error object's message as it stands", new Error("  Satz mit Rand "), "  Satz mit Rand "],
    ["an error object with a blank message", new Error("   "), FALLBACK],
    ["an error object without message", new Error(), FALLBACK],
    ["a text", "PDF wurde nicht gefunden: /a.pdf", "PDF wurde nicht gefunden: /a.pdf"],
    ["a text as it stands", " Satz ", " Satz "],
    ["a blank text", " \t\n", FALLBACK],
    ["an empty text", "", FALLBACK],
    ["an object's message, trimmed", { message: "  Notar wurde nicht gefunden.  " }, "Notar wurde nicht gefunden."],
    ["an object's message that is not a text", { message: 42 }, "42"],
    ["an object with a blank message", { message: "  " }, FALLBACK],
    ["an object whose message is null", { message: null }, FALLBACK],
    ["an object whose message is absent", { message: undefined }, FALLBACK],
    ["an object without message", { code: "X" }, FALLBACK],
    ["nothing", undefined, FALLBACK],
    ["null", null, FALLBACK],
    ["a number", 7, FALLBACK],
  ])("%s", (_case, failure, expected) => {
    expect(commandErrorText(failure, FALLBACK)).toBe(expected);
  });
});

describe("defaultSavePath", () => {
  it.each([
    ["C:\\Daten\\", "zusammengefuehrt.pdf", "C:\\Daten/zusammengefuehrt.pdf"],
    ["C:\\Daten", "a.pdf", "C:\\Daten/a.pdf"],
    ["/home/anna/PDF///", "a.pdf", "/home/anna/PDF/a.pdf"],
    ["C:\\Daten\\/\\", "a.pdf", "C:\\Daten/a.pdf"],
    ["  /srv/ablage/  ", "a.pdf", "/srv/ablage/a.pdf"],
    ["   ", "dokument.pdf", "dokument.pdf"],
    ["", "dokument.pdf", "dokument.pdf"],
    ["/", "a.pdf", "/a.pdf"],
  ])("%j + %j", (folder, name, expected) => {
    expect(defaultSavePath(folder, name)).toBe(expected);
  });
});

describe("fileNameFromPath", () => {
  it.each([
    ["C:\\Users\\anna\\Bank\\Bestätigung.pdf", "Bestätigung.pdf"],
    ["/home/anna/a.pdf", "a.pdf"],
    ["C:\\Ablage\\Ordner\\", "Ordner"],
    ["/srv/x//", "x"],
    ["mixed/sep\\name.pdf", "name.pdf"],
    ["name.pdf", "name.pdf"],
    ["", ""],
    ["///", "///"],
    ["\\", "\\"],
  ])("%j", (path, expected) => {
    expect(fileNameFromPath(path)).toBe(expected);
  });
});

describe("formatNotaryName", () => {
  const base = { titel: "", vorname: "", nachname: "", zusatz: "" };
  it.each([
    ["first and last name", { ...base, vorname: "Anna", nachname: "Berger" }, "Anna Berger"],
    ["with title and suffix", { ...base, titel: "Dr.", vorname: "Anna", nachname: "Berger", zusatz: "Notarin" }, "Dr. Anna Berger, Notarin"],
    ["empty first name", { ...base, titel: "Mag.", nachname: "Berger" }, "Mag. Berger"],
    ["blanks trimmed", { ...base, titel: " Dr. ", vorname: "  Anna ", nachname: " Berger  ", zusatz: "  Substitutin " }, "Dr. Anna Berger, Substitutin"],
    ["suffix of blanks", { ...base, vorname: "Anna", nachname: "Berger", zusatz: "   " }, "Anna Berger"],
    ["suffix absent", { titel: "", vorname: "Anna", nachname: "Berger" }, "Anna Berger"],
  ])("%s", (_case, notar, expected) => {
    expect(formatNotaryName(notar)).toBe(expected);
  });
});

describe("isWindowsPlatform", () => {
  afterEach(() => vi.unstubAllGlobals());

  function stubNavigator(values: { hint?: string; platform?: string; userAgent?: string }) {
    vi.stubGlobal("navigator", {
      userAgentData: values.hint === undefined ? undefined : { platform: values.hint },
      platform: values.platform ?? "",
      userAgent: values.userAgent ?? "",
    });
  }

  it.each([
    ["the client hint first", { hint: "Windows", platform: "Linux x86_64" }, true],
    ["a client hint that is not Windows wins over the platform", { hint: "macOS", platform: "Win32" }, false],
    ["the platform property without a hint", { platform: "Win32" }, true],
    ["any letter case", { platform: "WIN64" }, true],
    ["Linux", { platform: "Linux x86_64", userAgent: "Mozilla/5.0 (Windows NT 10.0)" }, false],
    ["the user agent when nothing else is offered", { userAgent: "Mozilla/5.0 (Windows NT 10.0; Win64; x64)" }, true],
    ["a Mac user agent", { userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X)" }, false],
    ["nothing at all", {}, false],
  ])("%s", (_case, values, expected) => {
    stubNavigator(values);
    expect(isWindowsPlatform()).toBe(expected);
  });
});

describe("registries", () => {
  it("hold cyberDOC Genius for Windows and the office export profile", () => {
    expect(signatureApps).toEqual([
      { id: "cyberdocGenius", label: "cyberDOC Genius", openButtonLabel: "In cyberDOC öffnen", supportedPlatforms: ["windows"] },
    ]);
    expect(textProfiles).toEqual([
      {
        id: "kanzleiRoles",
        label: "Kanzlei-Export mit Rollen",
        description: "Erkennt Parteien aus Textblöcken mit Rolle(n), Herr/Frau, Adresse und Geburtsdatum.",
      },
    ]);
  });

  it.each(["cyberdocGenius", "", "unbekannt", null, undefined])("getSignatureApp(%j) gives cyberDOC Genius", (id) => {
    expect(getSignatureApp(id).id).toBe("cyberdocGenius");
  });

  it.each(["kanzleiRoles", "", "CyberdocGenius", null, undefined])("getTextProfile(%j) gives the office profile", (id) => {
    expect(getTextProfile(id).id).toBe("kanzleiRoles");
  });
});
