// The settings: a small tree of sub-pages inside one page. Their state lives
// here and is discarded when the page is left.
import { useCallback, useEffect, useImperativeHandle, useRef, useState } from "react";
import {
  addNotar,
  chooseSaveFolder,
  deleteNotar,
  getConnectivityDiagnostics,
  getSettings,
  updateNotar,
} from "../frame/commands/client";
import { commandErrorText } from "../frame/commands/errors";
import type { DiagnosticsReport, Notar, NotarInput, Settings } from "../frame/commands/types";
import { ContactPage } from "./ContactPage";
import { contactEntries } from "./contacts";
import { NotaryForm } from "./notaries/NotaryForm";
import { emptyNotaryForm, notaryFormOf } from "./notaries/notaryForm";
import { NotaryList } from "./notaries/NotaryList";
import { SettingsOverview, type FolderKind } from "./SettingsOverview";
import { NavRow, SettingsHead } from "./SettingsRows";
import { SystemPage } from "./SystemPage";
import type { SettingsPageProps, SettingsSubPage } from "./types";

const SETTINGS_UNREADABLE = "Die Einstellungen konnten nicht gelesen werden.";

const PARENT: Record<SettingsSubPage, SettingsSubPage | null> = {
  root: null,
  stammdaten: "root",
  mitarbeiter: "stammdaten",
  "mitarbeiter-form": "mitarbeiter",
  kontakt: "root",
  system: "root",
};

export function SettingsPage({ updater, onNestChange, ref }: SettingsPageProps) {
  const [settings, setSettingsState] = useState<Settings | null>(null);
  // The sentence of a failed get_settings, until settings arrive.
  const [loadFailure, setLoadFailure] = useState<string | null>(null);
  const [report, setReport] = useState<DiagnosticsReport | null>(null);
  const [loadingDiagnostics, setLoadingDiagnostics] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // A failed folder choice is told in the row of that folder, where the user
  // pressed "Auswählen", not below the last row.
  const [folderError, setFolderError] = useState<{ kind: FolderKind; text: string } | null>(null);
  const errorLine = useRef<HTMLParagraphElement>(null);
  const [subPage, setSubPage] = useState<SettingsSubPage>("root");
  const [editingId, setEditingId] = useState<string | null>(null);
  const [form, setForm] = useState<NotarInput>(emptyNotaryForm);
  // A notary command (save or delete) runs; the form's buttons wait for it.
  const [notaryBusy, setNotaryBusy] = useState(false);
  const notaryBusyNow = useRef(false);
  const main = useRef<HTMLElement>(null);
  const shown = useRef<SettingsSubPage>("root");

  // The error line stands below the sub-page's last row: it is brought into
  // view when it appears, so that a failure is seen where it is told.
  useEffect(() => {
    if (error !== null) errorLine.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);
  const nestChange = useRef(onNestChange);
  nestChange.current = onNestChange;

  // Settings that arrive, from any command, end an earlier failure to read them.
  const setSettings = useCallback((next: Settings) => {
    setSettingsState(next);
    setLoadFailure(null);
  }, []);

  useEffect(() => {
    getSettings().then(setSettings, (failure) => setLoadFailure(commandErrorText(failure, SETTINGS_UNREADABLE)));
    return () => nestChange.current(false);
  }, [setSettings]);

  const loadDiagnostics = useCallback(async () => {
    setLoadingDiagnostics(true);
    setError(null);
    try {
      setReport(await getConnectivityDiagnostics());
    } catch (failure) {
      setError(commandErrorText(failure, "Diagnose konnte nicht geladen werden."));
    } finally {
      setLoadingDiagnostics(false);
    }
  }, []);

  // Every change of sub-page (and the opening on the overview): back to the
  // top, tell App whether a sub-page is open, and check the connections
  // afresh on each visit of the system page.
  useEffect(() => {
    shown.current = subPage;
    if (main.current) main.current.scrollTop = 0;
    nestChange.current(subPage !== "root");
    if (subPage === "system") void loadDiagnostics();
  }, [subPage, loadDiagnostics]);

  const discardForm = () => {
    setEditingId(null);
    setForm(emptyNotaryForm);
  };

  const clearErrors = () => {
    setError(null);
    setFolderError(null);
  };

  const open = (page: SettingsSubPage) => {
    clearErrors();
    setSubPage(page);
  };

  useImperativeHandle(
    ref,
    () => ({
      goBack: () => {
        clearErrors();
        const current = shown.current;
        const parent = PARENT[current];
        if (parent === null) return false;
        if (current === "mitarbeiter-form") discardForm();
        shown.current = parent;
        setSubPage(parent);
        return true;
      },
    }),
    [],
  );

  const chooseFolderFor = async (kind: FolderKind) => {
    clearErrors();
    try {
      const answer = await chooseSaveFolder(kind);
      if (answer !== null) setSettings(answer);
    } catch (failure) {
      const text = commandErrorText(failure, "Der Ordner konnte nicht gespeichert werden.");
      // Left for another sub-page meanwhile: the error line tells it there.
      if (shown.current === "root") setFolderError({ kind, text });
      else setError(text);
    }
  };

  const openNewNotary = () => {
    discardForm();
    open("mitarbeiter-form");
  };

  const openNotaryForEdit = (notar: Notar) => {
    setEditingId(notar.id);
    setForm(notaryFormOf(notar));
    open("mitarbeiter-form");
  };

  // Runs one notary command at a time: a second press while one runs (a
  // double click on "Löschen") is not sent.
  const runNotaryCommand = async (command: () => Promise<void>) => {
    if (notaryBusyNow.current) return;
    notaryBusyNow.current = true;
    setNotaryBusy(true);
    try {
      await command();
    } finally {
      notaryBusyNow.current = false;
      setNotaryBusy(false);
    }
  };

  const saveNotary = () => runNotaryCommand(async () => {
    setError(null);
    try {
      const fields: NotarInput = { ...form };
      const answer = editingId !== null ? await updateNotar({ id: editingId, ...fields }) : await addNotar(fields);
      setSettings(answer);
      discardForm();
      setSubPage("mitarbeiter");
    } catch (failure) {
      setError(commandErrorText(failure, "Notar konnte nicht gespeichert werden."));
    }
  });

  const deleteCurrentNotary = () => runNotaryCommand(async () => {
    if (editingId === null) return;
    setError(null);
    try {
      const answer = await deleteNotar(editingId);
      setSettings(answer);
      discardForm();
      setSubPage("mitarbeiter");
    } catch (failure) {
      setError(commandErrorText(failure, "Notar konnte nicht gelöscht werden."));
    }
  });

  return (
    <main className="page" data-page="settings" data-subpage={subPage} ref={main}>
      {subPage === "root" ? (
        <SettingsOverview
          settings={settings}
          loadFailure={loadFailure}
          folderError={folderError}
          updater={updater}
          onChooseFolder={(kind) => void chooseFolderFor(kind)}
          onOpen={open}
        />
      ) : null}
      {subPage === "stammdaten" ? (
        <>
          <SettingsHead title="Stammdaten" subtitle="Bereiche auswählen" />
          <div className="settings-list">
            <NavRow
              title="Notare"
              subtitle="Notare verwalten und für Dokumente nutzbar machen"
              onOpen={() => open("mitarbeiter")}
            />
          </div>
        </>
      ) : null}
      {subPage === "mitarbeiter" ? (
        <NotaryList notaries={settings?.notaries ?? []} loadFailure={loadFailure} onAdd={openNewNotary} onEdit={openNotaryForEdit} />
      ) : null}
      {subPage === "mitarbeiter-form" ? (
        <NotaryForm
          form={form}
          editing={editingId !== null}
          busy={notaryBusy}
          onChange={setForm}
          onSave={() => void saveNotary()}
          onDelete={() => void deleteCurrentNotary()}
        />
      ) : null}
      {subPage === "kontakt" ? <ContactPage entries={contactEntries} /> : null}
      {subPage === "system" ? (
        <SystemPage report={report} loading={loadingDiagnostics} onReload={() => void loadDiagnostics()} />
      ) : null}
      {error !== null ? (
        <p className="error-message" ref={errorLine}>
          {error}
        </p>
      ) : null}
    </main>
  );
}
