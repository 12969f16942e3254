import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { StrictMode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ThemeProvider } from "../theme/ThemeProvider";
import { App } from "./App";
import { installTestBridge, removeTestBridge } from "./shell/testBridge";

afterEach(removeTestBridge);

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

function renderApp() {
  return render(
    <StrictMode>
      <ThemeProvider>
        <App />
      </ThemeProvider>
    </StrictMode>,
  );
}

describe("App", () => {
  it("asks for the version once, also under the development double effects, and shows it in both places", async () => {
    const answer = deferred<unknown>();
    const bridge = installTestBridge((name) => (name === "get_app_info" ? answer.promise : null));
    renderApp();
    expect(screen.queryByText("Version 2.1.6")).toBeNull();
    await act(async () => answer.resolve({ name: "Kavelo", version: "2.1.6" }));
    expect(bridge.callNames().filter((name) => name === "get_app_info")).toHaveLength(1);
    const versions = screen.getAllByText("Version 2.1.6");
    expect(versions).toHaveLength(2);
    expect(versions[0].closest(".brand")).not.toBeNull();
    expect(versions[1]).toHaveClass("dashboard-version");
  });

  it("hides the version when get_app_info fails and still works", async () => {
    const bridge = installTestBridge(() => {
      throw "Unbekannter Befehl `get_app_info`.";
    });
    renderApp();
    await act(() => bridge.idle());
    expect(screen.queryByText(/^Version/)).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: /PDFs zusammenführen/ }));
    expect(screen.getByRole("button", { name: "Zurück" })).toBeInTheDocument();
  });

  it("shows the three tiles in order, the gear on the start page and no back button", async () => {
    const bridge = installTestBridge(() => ({ name: "Kavelo", version: "2.1.6" }));
    renderApp();
    await act(() => bridge.idle());
    const main = screen.getByRole("main", { name: "Dashboard" });
    const tiles = within(within(main).getByRole("region", { name: "Module" })).getAllByRole("button");
    expect(tiles.map((tile) => tile.querySelector(".module-title")?.textContent)).toEqual([
      "PDF mit Text zusammenfügen",
      "PDFs zusammenführen",
      "Vertrag erstellen",
    ]);
    expect(tiles.map((tile) => tile.querySelector(".module-eyebrow")?.textContent)).toEqual([
      "PDF + Text",
      "PDF",
      "Vertrag",
    ]);
    expect(within(main).getByRole("region", { name: "Kavelo" })).toHaveClass("dashboard-intro");
    expect(screen.getByRole("button", { name: "Einstellungen" })).toHaveAttribute("title", "Einstellungen");
    expect(screen.queryByRole("button", { name: "Zurück" })).toBeNull();
    for (const tile of tiles) expect(tile).toHaveAttribute("type", "button");
  });

  it.each([
    ["PDF mit Text zusammenfügen", "bank-signature"],
    ["PDFs zusammenführen", "pdf-merge"],
    ["Vertrag erstellen", "document-generation"],
  ])("opens %s with the back button and without the gear, and goes back", async (title, page) => {
    const bridge = installTestBridge(() => ({ name: "Kavelo", version: "2.1.6" }));
    const { container } = renderApp();
    await act(() => bridge.idle());
    await userEvent.click(screen.getByRole("button", { name: new RegExp(title) }));
    expect(container.querySelector(`[data-page="${page}"]`)).not.toBeNull();
    expect(screen.queryByRole("main", { name: "Dashboard" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Einstellungen" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Zur Startseite" })).toBeNull();
    // The brand keeps its version line on every page.
    expect(container.querySelector(".brand")?.textContent).toBe("KaveloVersion 2.1.6");
    // The top bar's back button; a page may have a "Zurück" of its own.
    const topBar = container.querySelector(".topbar") as HTMLElement;
    await userEvent.click(within(topBar).getByRole("button", { name: "Zurück" }));
    expect(screen.getByRole("main", { name: "Dashboard" })).toBeInTheDocument();
    expect(container.querySelector(`[data-page="${page}"]`)).toBeNull();
  });

  it("reaches the settings only from the start page", async () => {
    const bridge = installTestBridge(() => ({ name: "Kavelo", version: "2.1.6" }));
    const { container } = renderApp();
    await act(() => bridge.idle());
    await userEvent.click(screen.getByRole("button", { name: "Einstellungen" }));
    expect(container.querySelector('[data-page="settings"]')).not.toBeNull();
    expect(screen.getByRole("button", { name: "Zurück" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Einstellungen" })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Zurück" }));
    expect(screen.getByRole("main", { name: "Dashboard" })).toBeInTheDocument();
  });
});
