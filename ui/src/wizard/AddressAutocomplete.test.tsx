// The address field against a stand-in geocoding service on 127.0.0.1.
import { act, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { useState } from "react";
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { AddressSuggestion } from "./addressSuggestions";

const service = vi.hoisted(() => ({ base: "" }));
vi.mock("./geocoderConfig", () => ({
  get GEOCODER_BASE_URL() {
    return service.base;
  },
  GEOCODER_BBOX: "9.4,46.3,17.3,49.1",
}));

import { ADDRESS_SEARCH_DELAY_MS, AddressAutocomplete } from "./AddressAutocomplete";

// Whole user sessions in jsdom; generous on a busy machine.
vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 5000 });

interface SeenRequest {
  url: string;
  at: number;
  headers: IncomingMessage["headers"];
  aborted: boolean;
}

type Answer = (request: SeenRequest, response: ServerResponse) => void;

let server: Server;
let seen: SeenRequest[] = [];
let answer: Answer;
// The URLs the page asked for, recorded when it calls fetch: a search that
// started is here at once, before the stand-in hears it.
let started: string[] = [];
const realFetch = globalThis.fetch;

function json(response: ServerResponse, status: number, body: string) {
  response.writeHead(status, {
    "Content-Type": "application/json",
    "Access-Control-Allow-Origin": "*",
  });
  response.end(body);
}

function features(...streets: string[]) {
  return JSON.stringify({
    features: streets.map((street, index) => ({
      properties: { street, housenumber: String(index + 1), postcode: "4600", city: "Wels", state: "Oberösterreich", country: "Österreich" },
      geometry: { coordinates: [14.02, 48.16 + index] },
    })),
  });
}

beforeAll(async () => {
  server = createServer((request, response) => {
    const record: SeenRequest = { url: request.url ?? "", at: Date.now(), headers: request.headers, aborted: false };
    seen.push(record);
    response.on("close", () => {
      if (!response.writableFinished) record.aborted = true;
    });
    answer(record, response);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
    started.push(input instanceof Request ? input.url : String(input));
    return realFetch(input, init);
  });
  service.base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api/`;
});

afterAll(() => {
  vi.restoreAllMocks();
  server.closeAllConnections?.();
  return new Promise<void>((resolve) => server.close(() => resolve()));
});

beforeEach(() => {
  seen = [];
  started = [];
  answer = (_request, response) => json(response, 200, features("Hauptstraße", "Hauptplatz"));
});

function queryOf(request: SeenRequest): string | null {
  return new URL(request.url, "http://x").searchParams.get("q");
}

function Harness({ initial = "", onPick }: { initial?: string; onPick?: (suggestion: AddressSuggestion) => void }) {
  const [value, setValue] = useState(initial);
  return (
    <div>
      <AddressAutocomplete label="Adresse *" value={value} onChange={setValue} onPlaceSelect={onPick} placeholder="Straße und Hausnummer" />
      <p>draußen</p>
      <input aria-label="Staat *" />
      {/* A text from elsewhere: the parser, or another person taking the card's place. */}
      <button type="button" onClick={() => setValue("Ringstraße 10")}>
        von außen
      </button>
    </div>
  );
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
// Past the field's search delay: a timer set now runs after the field's own,
// which calls fetch at once if it searches at all.
const pastSearchDelay = () => act(() => sleep(ADDRESS_SEARCH_DELAY_MS + 150));
const SEARCHING = "Adressen werden gesucht...";

// Holds the stand-in's answers until release(): the field shows that it
// searches until then, and the answer has been handled once that is gone.
function holdAnswers(body: string) {
  const held: ServerResponse[] = [];
  answer = (_request, response) => {
    held.push(response);
  };
  return () => {
    for (const response of held.splice(0)) json(response, 200, body);
  };
}

describe("AddressAutocomplete", () => {
  it("sends one request with the exact query 300 ms after the last keystroke and lists the answer", async () => {
    render(<Harness />);
    const input = screen.getByLabelText("Adresse *");
    expect(input).toHaveAttribute("autocomplete", "off");
    expect(input).toHaveAttribute("placeholder", "Straße und Hausnummer");
    await userEvent.type(input, "Haupt, 4600");
    const typedAt = Date.now();
    await screen.findByText("Hauptstraße 1");
    expect(seen).toHaveLength(1);
    expect(seen[0].url).toBe("/api/?q=Haupt%2C+4600&lang=de&limit=6&bbox=9.4%2C46.3%2C17.3%2C49.1");
    expect(seen[0].at - typedAt).toBeGreaterThanOrEqual(280);
    expect(seen[0].headers["x-requested-with"]).toBeUndefined();
    expect(screen.getByText("Hauptplatz 2")).toBeInTheDocument();
    expect(screen.getAllByText("4600 Wels, Oberösterreich, Österreich")).toHaveLength(2);
    expect(screen.queryByText("Adressen werden gesucht...")).toBeNull();
  });

  it("shows that a search runs while the service has not answered", async () => {
    let release = () => undefined as void;
    answer = (_request, response) => {
      release = () => json(response, 200, features("Hauptstraße"));
    };
    render(<Harness />);
    await userEvent.type(screen.getByLabelText("Adresse *"), "Haupt");
    await screen.findByText("Adressen werden gesucht...");
    act(() => release());
    await screen.findByText("Hauptstraße 1");
    expect(screen.queryByText("Adressen werden gesucht...")).toBeNull();
  });

  it("aborts the request of a superseded query, whose late answer never shows", async () => {
    let lateAnswerSent = false;
    answer = (request, response) => {
      if (queryOf(request) === "Haupt") {
        setTimeout(() => {
          json(response, 200, features("Veraltet"));
          lateAnswerSent = true;
        }, 700);
      } else json(response, 200, features("Neugasse"));
    };
    render(<Harness />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.type(input, "Haupt");
    await waitFor(() => expect(seen).toHaveLength(1), { timeout: 5000 });
    await userEvent.type(input, "x");
    await screen.findByText("Neugasse 1");
    await waitFor(() => expect(seen[0].aborted).toBe(true), { timeout: 5000 });
    await waitFor(() => expect(lateAnswerSent).toBe(true), { timeout: 5000 });
    await act(() => sleep(0));
    expect(screen.queryByText("Veraltet 1")).toBeNull();
    expect(screen.getByText("Neugasse 1")).toBeInTheDocument();
    expect(seen.map(queryOf)).toEqual(["Haupt", "Hauptx"]);
  });

  it.each([
    ["a failing status", (response: ServerResponse) => json(response, 500, features("Fehler"))],
    ["a body that is no JSON", (response: ServerResponse) => json(response, 200, "<html>kaputt</html>")],
    ["JSON without features", (response: ServerResponse) => json(response, 200, '{"type":"x"}')],
  ])("shows the error text and no list for %s, and typing on clears it", async (_case, failure) => {
    render(<Harness />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.type(input, "Haupt");
    await screen.findByText("Hauptstraße 1");
    answer = (_request, response) => failure(response);
    await userEvent.type(input, "s");
    await screen.findByText("Adressvorschläge konnten nicht geladen werden.");
    expect(screen.queryByText("Hauptstraße 1")).toBeNull();
    answer = (_request, response) => json(response, 200, features("Hauptstraße"));
    await userEvent.type(input, "t");
    await waitFor(() => expect(screen.queryByText("Adressvorschläge konnten nicht geladen werden.")).toBeNull());
    await screen.findByText("Hauptstraße 1");
  });

  it("an answer without features shows neither list nor message", async () => {
    const release = holdAnswers('{"features":[]}');
    render(<Harness />);
    await userEvent.type(screen.getByLabelText("Adresse *"), "Nirgendwo");
    await screen.findByText(SEARCHING);
    await waitFor(() => expect(seen).toHaveLength(1));
    act(() => release());
    await waitFor(() => expect(screen.queryByText(SEARCHING)).toBeNull());
    expect(document.querySelector(".suggestion-list")).toBeNull();
    expect(document.querySelector(".field-error-text")).toBeNull();
  });

  it("asks nothing for fewer than three characters and hides the list at once when the text drops below three", async () => {
    render(<Harness />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.type(input, "Ha");
    await pastSearchDelay();
    expect(started).toHaveLength(0);
    await userEvent.type(input, "u");
    await screen.findByText("Hauptstraße 1");
    await userEvent.type(input, "{Backspace}");
    expect(screen.queryByText("Hauptstraße 1")).toBeNull();
    await userEvent.type(input, "  ");
    await pastSearchDelay();
    expect(started).toHaveLength(1);
  });

  it("does not search for the text it was given, only for changes", async () => {
    render(<Harness initial="Hauptstraße 5" />);
    await pastSearchDelay();
    expect(started).toHaveLength(0);
  });

  it("puts the picked street line into the field, hands over the suggestion and closes the list", async () => {
    const picked: AddressSuggestion[] = [];
    render(<Harness onPick={(suggestion) => picked.push(suggestion)} />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.type(input, "Haupt");
    const suggestion = await screen.findByRole("button", { name: /Hauptplatz 2/ });
    // The picked text is a new query; its answer waits until the field is used again.
    const release = holdAnswers(features("Hauptstraße", "Hauptplatz"));
    await userEvent.click(suggestion);
    expect(input).toHaveValue("Hauptplatz 2");
    expect(picked.map((suggestion) => [suggestion.cityLine, suggestion.country, suggestion.id])).toEqual([
      ["4600 Wels", "Österreich", "14.02-49.16-1"],
    ]);
    expect(document.querySelector(".suggestion-list")).toBeNull();
    await screen.findByText(SEARCHING);
    await waitFor(() => expect(seen.map(queryOf)).toEqual(["Haupt", "Hauptplatz 2"]));
    act(() => release());
    await waitFor(() => expect(screen.queryByText(SEARCHING)).toBeNull());
    expect(document.querySelector(".suggestion-list")).toBeNull();
    fireEvent.focus(input);
    expect(await screen.findByText("Hauptstraße 1")).toBeInTheDocument();
  });

  it("closes on a pointer press outside and shows the same list again on focus", async () => {
    render(<Harness />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.type(input, "Haupt");
    await screen.findByText("Hauptstraße 1");
    fireEvent.pointerDown(screen.getByText("Adresse *"));
    expect(screen.getByText("Hauptstraße 1")).toBeInTheDocument();
    fireEvent.pointerDown(screen.getByText("draußen"));
    expect(screen.queryByText("Hauptstraße 1")).toBeNull();
    fireEvent.focus(input);
    expect(screen.getByText("Hauptstraße 1")).toBeInTheDocument();
    expect(seen).toHaveLength(1);
  });

  it("sends no text to the service that the user did not put into the field", async () => {
    render(<Harness initial="Gasse 1" />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.click(screen.getByRole("button", { name: "von außen" }));
    expect(input).toHaveValue("Ringstraße 10");
    await pastSearchDelay();
    expect(started).toHaveLength(0);
    // Typing in the field searches as before, for the whole text.
    await userEvent.type(input, "a");
    await screen.findByText("Hauptstraße 1");
    expect(seen.map(queryOf)).toEqual(["Ringstraße 10a"]);
  });

  it("closes the list when the focus leaves for another field, not when it moves into the list", async () => {
    render(<Harness />);
    const input = screen.getByLabelText("Adresse *");
    await userEvent.type(input, "Haupt");
    await screen.findByText("Hauptstraße 1");
    await userEvent.tab();
    expect(screen.getByRole("button", { name: /Hauptstraße 1/ })).toHaveFocus();
    expect(screen.getByText("Hauptplatz 2")).toBeInTheDocument();
    await userEvent.tab();
    await userEvent.tab();
    expect(screen.getByLabelText("Staat *")).toHaveFocus();
    expect(document.querySelector(".suggestion-list")).toBeNull();
    // Back in the field, the same list shows again; leaving it straight for
    // another field (Shift+Tab) closes it too.
    await userEvent.click(input);
    expect(screen.getByText("Hauptstraße 1")).toBeInTheDocument();
    await userEvent.tab({ shift: true });
    expect(input).not.toHaveFocus();
    expect(document.querySelector(".suggestion-list")).toBeNull();
    expect(seen).toHaveLength(1);
  });
});
