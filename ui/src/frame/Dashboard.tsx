import { ArrowUpRight } from "lucide-react";
import { dashboardModules, type ModulePageId } from "./pages";

export interface DashboardProps {
  version: string | null;
  onOpen: (page: ModulePageId) => void;
}

// The start page: introduction and one tile per module.
export function Dashboard({ version, onOpen }: DashboardProps) {
  return (
    <main className="dashboard" aria-label="Dashboard">
      <section className="dashboard-intro" aria-labelledby="dashboard-title">
        <p>Arbeitsbereich</p>
        <h1 id="dashboard-title">Kavelo</h1>
        {version !== null ? <span className="dashboard-version">Version {version}</span> : null}
      </section>
      <section className="module-grid" aria-label="Module">
        {dashboardModules.map(({ id, title, eyebrow, icon: Icon }) => (
          <button type="button" className="module-tile" key={id} onClick={() => onOpen(id)}>
            <span className="module-eyebrow">{eyebrow}</span>
            <span className="module-icon">
              <Icon size={34} strokeWidth={1.75} aria-hidden="true" />
            </span>
            <span className="module-title">{title}</span>
            <span className="module-open">
              <ArrowUpRight size={20} aria-hidden="true" />
            </span>
          </button>
        ))}
      </section>
    </main>
  );
}
