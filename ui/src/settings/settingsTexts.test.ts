import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Updater } from "../frame/updaterState";
import { copyConfirmationText } from "./copyConfirmationText";
import { checkStatusLabel, formatCheckedAt } from "./diagnostics";
import { updateStatusText } from "./updateStatusText";

type RowState = Pick<Updater, "supported" | "status" | "currentVersion" | "nextVersion" | "progress">;
const base: RowState = { supported: true, status: "idle", currentVersion: "2.1.6", nextVersion: "2.2.0", progress: null };

describe("updateStatusText", () => {
  it.each<[Partial<RowState>, string]>([
    [{ supported: false, status: "error" }, "Automatische Updatesuche ist aktuell nur unter Windows aktiv."],
    [{ supported: false, status: "available" }, "Automatische Updatesuche ist aktuell nur unter Windows aktiv."],
    [{ status: "checking" }, "Updatesuche läuft..."],
    [{ status: "not-available" }, "Keine Updates verfügbar. Version 2.1.6 ist aktuell."],
    [{ status: "not-available", currentVersion: null }, "Keine Updates verfügbar. Version  ist aktuell."],
    [{ status: "available" }, "Update 2.2.0 verfügbar."],
    [{ status: "available", nextVersion: null }, "Update  verfügbar."],
    [{ status: "downloading", progress: { downloaded: 10, total: 100, percent: 10 } }, "Update wird heruntergeladen: 10 %."],
    [{ status: "downloading", progress: { downloaded: 0, total: 100, percent: 0 } }, "Update wird heruntergeladen: 0 %."],
    [{ status: "downloading", progress: { downloaded: 10, total: null, percent: null } }, "Update wird heruntergeladen."],
    [{ status: "downloading", progress: null }, "Update wird heruntergeladen."],
    [{ status: "installing" }, "Update wird installiert. Die App startet danach neu."],
    [{ status: "installed" }, "Update wurde installiert. Neustart wird vorbereitet."],
    [{ status: "error" }, "Die Updatesuche konnte nicht abgeschlossen werden."],
    [{ status: "idle" }, "Installierte Version: 2.1.6."],
    [{ status: "idle", currentVersion: null }, "Installierte Version: unbekannt."],
  ])("%j reads %j", (state, text) => {
    expect(updateStatusText({ ...base, ...state })).toBe(text);
  });
});

describe("formatCheckedAt", () => {
  // The office's time zone, whatever the machine's: winter time is UTC+1,
  // summer time UTC+2.
  const machineZone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "Europe/Vienna";
  });
  afterAll(() => {
    if (machineZone === undefined) delete process.env.TZ;
    else process.env.TZ = machineZone;
  });

  it.each<[string | null | undefined, string]>([
    [undefined, "—"],
    [null, "—"],
    ["", "—"],
    ["2025-01-05T13:03:09Z", "5.1.2025, 14:03:09"],
    ["2025-07-31T22:30:00+00:00", "1.8.2025, 00:30:00"],
  ])("%j reads %j", (checkedAt, text) => {
    expect(formatCheckedAt(checkedAt)).toBe(text);
  });
});

describe("status words and the copy confirmation", () => {
  it.each([
    ["ok", "OK"],
    ["warn", "Eingeschränkt"],
    ["error", "Fehler"],
    ["unknown", "Unbekannt"],
    ["anything", "Unbekannt"],
  ])("checkStatusLabel(%s) is %s", (status, label) => {
    expect(checkStatusLabel(status)).toBe(label);
  });

  it.each([
    ["de-AT", "In die Zwischenablage kopiert"],
    ["DE", "In die Zwischenablage kopiert"],
    ["en-GB", "Copied to clipboard"],
    ["", "Copied to clipboard"],
  ])("for the language %j reads %j", (language, text) => {
    expect(copyConfirmationText(language)).toBe(text);
  });
});
