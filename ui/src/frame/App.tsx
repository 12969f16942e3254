import { useCallback, useEffect, useRef, useState } from "react";
import { BankSignaturePage } from "../bank/BankSignaturePage";
import { PdfMergePage } from "../merge/PdfMergePage";
import { SettingsPage } from "../settings/SettingsPage";
import type { SettingsHandle } from "../settings/types";
import { UpdateOverlay } from "../updates/UpdateOverlay";
import { useUpdater } from "../updates/useUpdater";
import { DocumentWizard } from "../wizard/DocumentWizard";
import { getAppInfo } from "./commands/client";
import type { AppInfo } from "./commands/types";
import { Dashboard } from "./Dashboard";
import type { PageId } from "./pages";
import { TopBar } from "./TopBar";

// The frame: top bar, the one page that the page id names, the update
// overlay. There is no router: leaving a page discards its state.
export function App() {
  const [page, setPage] = useState<PageId>("dashboard");
  const [appInfo, setAppInfo] = useState<AppInfo | null>(null);
  const [settingsNested, setSettingsNested] = useState(false);
  const settings = useRef<SettingsHandle>(null);
  const askedForAppInfo = useRef(false);
  const updater = useUpdater(appInfo?.version ?? null);

  useEffect(() => {
    // Once per start, also where effects run twice during development.
    if (askedForAppInfo.current) return;
    askedForAppInfo.current = true;
    getAppInfo().then(
      (info) => setAppInfo(info),
      () => undefined, // Without the answer the version stays hidden.
    );
  }, []);

  const goHome = useCallback(() => {
    setSettingsNested(false);
    setPage("dashboard");
  }, []);

  const goBack = useCallback(() => {
    if (page === "settings" && settings.current?.goBack()) return;
    goHome();
  }, [page, goHome]);

  const version = appInfo?.version ?? null;
  return (
    <div className="app-shell">
      <TopBar
        page={page}
        settingsNested={settingsNested}
        version={version}
        onBack={goBack}
        onHome={goHome}
        onSettings={() => setPage("settings")}
      />
      {page === "dashboard" ? <Dashboard version={version} onOpen={setPage} /> : null}
      {page === "bank-signature" ? <BankSignaturePage /> : null}
      {page === "pdf-merge" ? <PdfMergePage /> : null}
      {page === "document-generation" ? <DocumentWizard onExit={goHome} /> : null}
      {page === "settings" ? <SettingsPage ref={settings} updater={updater} onNestChange={setSettingsNested} /> : null}
      <UpdateOverlay updater={updater} />
    </div>
  );
}
