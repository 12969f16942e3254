import { afterEach, describe, expect, it } from "vitest";
import { installTestBridge, removeTestBridge } from "../shell/testBridge";
import {
  addNotar,
  chooseOutputPath,
  choosePdfFile,
  choosePdfFiles,
  chooseSaveFolder,
  createBankSignatureConfirmation,
  createDocument,
  deleteNotar,
  getAppInfo,
  getConnectivityDiagnostics,
  getSettings,
  mergePdfs,
  updateNotar,
} from "./client";
import type { BankSignatureForm, DocumentForm, Notar } from "./types";

afterEach(removeTestBridge);

const settings = {
  defaultSaveDir: "/home/anna/Downloads",
  pdfTextSaveDir: "C:\\Bank\\",
  pdfMergeSaveDir: "/srv/merge//",
  documentSaveDir: "/home/anna/Dokumente",
  notaries: [],
  notaryDefaultsRemoved: false,
  coreNotariesSeeded: true,
  relations: [],
  integrations: { pdfTextSignatureApp: "cyberdocGenius", documentTextProfile: "kanzleiRoles" },
};

const PDF_FILTER = [{ name: "PDF-Dateien", extensions: ["pdf"] }];

describe("back-end commands", () => {
  const notar: Notar = {
    id: "n1",
    titel: "Dr.",
    vorname: "Anna",
    nachname: "Berger",
    zusatz: "",
    isSubstitute: false,
    substitutesFor: [],
  };
  const form: BankSignatureForm = { pdfPath: "/a.pdf", pageWidth: 595.28, pageHeight: 841.89, pages: [] };
  const documentForm = { documentTitle: "Vorsorgevollmacht" } as DocumentForm;

  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ["getAppInfo", () => getAppInfo(), "get_app_info", {}],
    ["getConnectivityDiagnostics", () => getConnectivityDiagnostics(), "get_connectivity_diagnostics", {}],
    ["getSettings", () => getSettings(), "get_settings", {}],
    ["addNotar", () => addNotar({ ...notar, id: undefined } as never), "add_notar", { notar: { ...notar, id: undefined } }],
    ["updateNotar", () => updateNotar(notar), "update_notar", { notar }],
    ["deleteNotar", () => deleteNotar("n1"), "delete_notar", { id: "n1" }],
    ["mergePdfs", () => mergePdfs(["/a.pdf", "/b.pdf"], "/out.pdf"), "merge_pdfs", { paths: ["/a.pdf", "/b.pdf"], outputPath: "/out.pdf" }],
    ["createBankSignatureConfirmation", () => createBankSignatureConfirmation(form, "/o.pdf"), "create_bank_signature_confirmation", { form, outputPath: "/o.pdf" }],
    ["createDocument", () => createDocument(documentForm), "create_document", { form: documentForm }],
  ])("%s sends its command with its argument keys and answers the answer", async (_name, call, command, args) => {
    const bridge = installTestBridge(() => ({ answer: command }));
    await expect(call()).resolves.toEqual({ answer: command });
    expect(bridge.calls).toEqual([{ name: command, args }]);
  });

  it("passes the back end's sentence on unchanged", async () => {
    installTestBridge(() => {
      throw "Notar wurde nicht gefunden.";
    });
    await expect(deleteNotar("x")).rejects.toBe("Notar wurde nicht gefunden.");
    await expect(getSettings()).rejects.toBe("Notar wurde nicht gefunden.");
  });

  it("rejects with a German sentence when the bridge is missing", async () => {
    removeTestBridge();
    await expect(getAppInfo()).rejects.toBe("Die Verbindung zum Programm ist nicht verfügbar.");
  });

  it.each<[unknown, string]>([
    ["PDF wurde nicht gefunden: /a.pdf", "PDF wurde nicht gefunden: /a.pdf"],
    ["  ", "Die Bestätigung konnte nicht erstellt werden."],
    [null, "Die Bestätigung konnte nicht erstellt werden."],
    [{ message: " Fehler " }, "Fehler"],
  ])("createBankSignatureConfirmation fails with an error object for %j", async (failure, message) => {
    installTestBridge(() => {
      throw failure;
    });
    const error = await createBankSignatureConfirmation(form, "/o.pdf").catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(message);
  });
});

describe("file dialogs by role", () => {
  it.each<[string, unknown, string[]]>([
    ["a list unchanged", ["/a.pdf", "/b.PDF"], ["/a.pdf", "/b.PDF"]],
    ["a single path as a list of one", "/a.pdf", ["/a.pdf"]],
    ["cancelled as an empty list", null, []],
    ["anything else as an empty list", 42, []],
  ])("choosePdfFiles answers %s", async (_case, answer, expected) => {
    const bridge = installTestBridge(() => answer);
    await expect(choosePdfFiles()).resolves.toEqual(expected);
    expect(bridge.calls).toEqual([
      {
        name: "plugin:dialog|open",
        args: { options: { title: "PDF-Dateien auswählen", multiple: true, directory: false, filters: PDF_FILTER } },
      },
    ]);
  });

  it.each<[unknown, string | null]>([
    ["/a.pdf", "/a.pdf"],
    [null, null],
    [["/a.pdf"], null],
  ])("choosePdfFile answers %j as %j", async (answer, expected) => {
    const bridge = installTestBridge(() => answer);
    await expect(choosePdfFile()).resolves.toBe(expected);
    expect(bridge.calls[0]).toEqual({
      name: "plugin:dialog|open",
      args: { options: { title: "PDF-Datei auswählen", multiple: false, directory: false, filters: PDF_FILTER } },
    });
  });

  it("chooseSaveFolder stores the chosen folder under its kind", async () => {
    const bridge = installTestBridge((name) => (name === "plugin:dialog|open" ? "/srv/ablage" : settings));
    await expect(chooseSaveFolder("pdfMerge")).resolves.toEqual(settings);
    expect(bridge.calls).toEqual([
      { name: "plugin:dialog|open", args: { options: { title: "Speicherordner auswählen", directory: true, multiple: false } } },
      { name: "set_save_dir", args: { kind: "pdfMerge", path: "/srv/ablage" } },
    ]);
  });

  it.each([null, ["/a", "/b"], ""])("chooseSaveFolder cancelled (%j) answers null and sends no command", async (answer) => {
    const bridge = installTestBridge(() => answer);
    await expect(chooseSaveFolder("documents")).resolves.toBeNull();
    expect(bridge.callNames()).toEqual(["plugin:dialog|open"]);
  });

  it.each<["pdfText" | "pdfMerge", string, string]>([
    ["pdfMerge", "zusammengefuehrt.pdf", "/srv/merge/zusammengefuehrt.pdf"],
    ["pdfText", "Bestätigung.pdf", "C:\\Bank/Bestätigung.pdf"],
  ])("chooseOutputPath(%s) reads the settings afresh and proposes its folder", async (kind, name, proposed) => {
    const bridge = installTestBridge((command) => (command === "get_settings" ? settings : "/chosen.pdf"));
    await expect(chooseOutputPath(name, kind)).resolves.toBe("/chosen.pdf");
    await expect(chooseOutputPath(name, kind)).resolves.toBe("/chosen.pdf");
    expect(bridge.calls.map((call) => call.name)).toEqual([
      "get_settings",
      "plugin:dialog|save",
      "get_settings",
      "plugin:dialog|save",
    ]);
    expect(bridge.calls[1].args).toEqual({ options: { title: "PDF speichern", defaultPath: proposed, filters: PDF_FILTER } });
  });

  it.each([null, ["/a.pdf"], 3])("chooseOutputPath answers null when the dialog answers %j", async (answer) => {
    installTestBridge((command) => (command === "get_settings" ? settings : answer));
    await expect(chooseOutputPath("a.pdf", "pdfMerge")).resolves.toBeNull();
  });

  // A damaged settings.json stops neither merging nor the bank page: the
  // dialog proposes the Downloads folder, or the bare name when even that
  // is unknown.
  it.each<[string, unknown, string]>([
    ["the Downloads folder", "/home/anna/Downloads", "/home/anna/Downloads/a.pdf"],
    ["no folder when the shell knows none", new Error("unbekannt"), "a.pdf"],
  ])("chooseOutputPath proposes %s when the settings cannot be read", async (_name, downloads, proposed) => {
    const bridge = installTestBridge((command) => {
      if (command === "get_settings") throw "Einstellungen sind beschädigt: Zeile 1";
      if (command === "plugin:path|resolve_directory") {
        if (downloads instanceof Error) throw downloads.message;
        return downloads;
      }
      return "/gewaehlt.pdf";
    });
    await expect(chooseOutputPath("a.pdf", "pdfText")).resolves.toBe("/gewaehlt.pdf");
    expect(bridge.calls).toEqual([
      { name: "get_settings", args: {} },
      { name: "plugin:path|resolve_directory", args: { directory: 7 } },
      { name: "plugin:dialog|save", args: { options: { title: "PDF speichern", defaultPath: proposed, filters: PDF_FILTER } } },
    ]);
  });
});
