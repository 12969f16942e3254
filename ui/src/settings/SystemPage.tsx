import { RefreshCw } from "lucide-react";
import { Button } from "../frame/Button";
import type { DiagnosticCheck, DiagnosticsReport } from "../frame/commands/types";
import { checkStatusLabel, formatCheckedAt } from "./diagnostics";
import { CompactRow, SettingsHead } from "./SettingsRows";

function DiagnosticRow({ check }: { check: DiagnosticCheck }) {
  return (
    <div className="settings-row compact diagnostic-row" data-check-id={check.id}>
      <span className={`status-dot status-dot-${check.status}`} title={checkStatusLabel(check.status)} aria-hidden="true" />
      <div>
        <strong>{check.label}</strong>
        <span>{check.message}</span>
      </div>
    </div>
  );
}

export interface SystemPageProps {
  report: DiagnosticsReport | null;
  loading: boolean;
  onReload: () => void;
}

// The state of the network and the local services.
export function SystemPage({ report, loading, onReload }: SystemPageProps) {
  return (
    <>
      <SettingsHead
        title="System & Verbindungen"
        subtitle="Status von Netzwerk und lokalen Diensten"
        className="settings-system-head"
      >
        <Button icon={<RefreshCw size={18} aria-hidden="true" />} disabled={loading} onClick={onReload}>
          Aktualisieren
        </Button>
      </SettingsHead>
      <div className="settings-list diagnostics-list">
        {loading && report === null ? <CompactRow title="Diagnose läuft…" subtitle="Verbindungen werden geprüft" /> : null}
        {report?.checks.map((check) => <DiagnosticRow key={check.id} check={check} />)}
        {report !== null ? (
          <CompactRow title="Zuletzt geprüft" subtitle={formatCheckedAt(report.checkedAt)} className="diagnostics-footnote" />
        ) : null}
        <div className="settings-row compact diagnostics-legend">
          {(["ok", "warn", "error"] as const).map((status) => (
            <span className="diagnostic-legend-item" key={status}>
              <span className={`status-dot status-dot-${status}`} aria-hidden="true" /> {checkStatusLabel(status)}
            </span>
          ))}
        </div>
      </div>
    </>
  );
}
