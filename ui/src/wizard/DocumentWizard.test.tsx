import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { StrictMode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Notar } from "../frame/commands";
import { installTestBridge, removeTestBridge, type BridgeHandler } from "../frame/shell/testBridge";
import { DocumentWizard } from "./DocumentWizard";

afterEach(removeTestBridge);

// Whole user sessions in jsdom; generous on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const notary = (id: string, nachname: string, extra: Partial<Notar> = {}): Notar => ({
  id,
  titel: "Dr.",
  vorname: "Anna",
  nachname,
  zusatz: "Notarin",
  isSubstitute: false,
  substitutesFor: [],
  ...extra,
});

const BERGER = notary("n1", "Berger");
const KOCH = notary("n2", "Koch");

const TEXT = [
  "Rolle(n): Vollmachtgeberin",
  "Frau Maria Huber",
  "Hauptstraße 5",
  "4600 Wels",
  "geboren am 3.4.1950",
  "Rolle(n): Bevollmächtigte",
  "Herr Thomas Huber",
  "Ringstraße 10, 4020 Linz",
  "geboren am 12.11.1980",
  "Frau Eva Huber",
  "Ringstraße 12",
  "4020 Linz",
  "geboren am 01.01.1952",
].join("\n");

const FOUR_PEOPLE = [
  "Rolle(n): Vollmachtgeber",
  "Herr Karl Berger", "Gasse 1", "1010 Wien", "geboren am 1.1.1950",
  "Rolle(n): Bevollmächtigte",
  "Frau Eva Berger", "Gasse 1", "1010 Wien", "geboren am 2.2.1952",
  "Herr Paul Berger", "Gasse 2", "1010 Wien", "geboren am 3.3.1980",
  "Frau Lena Berger", "Gasse 3", "1010 Wien", "geboren am 4.4.1982",
  "Frau Ida Berger", "Gasse 4", "1010 Wien", "geboren am 5.5.1984",
].join("\n");

function settings(notaries: Notar[]) {
  return { notaries, integrations: { pdfTextSignatureApp: "cyberdocGenius", documentTextProfile: "" } };
}

async function open(notaries: Notar[] = [BERGER, KOCH], handler?: BridgeHandler) {
  const bridge = installTestBridge((name, args) => {
    if (name === "get_settings") return settings(notaries);
    if (handler) return handler(name, args);
    return null;
  });
  const exits: number[] = [];
  render(
    <StrictMode>
      <DocumentWizard onExit={() => exits.push(1)} />
    </StrictMode>,
  );
  await act(() => bridge.idle());
  return { bridge, exits };
}

const INCOMPLETE = "Bitte füllen Sie bei jeder bevollmächtigten Person Rolle, Personendaten und Relation vollständig aus.";
const button = (name: string) => screen.getByRole("button", { name });
const field = (label: string | RegExp) => screen.getByLabelText(label);
const user = () => userEvent.setup();

async function pasteAndGo(text = TEXT) {
  fireEvent.change(field("Parteien-Freitext"), { target: { value: text } });
  await user().click(button("Weiter"));
}

describe("DocumentWizard", () => {
  it("asks for the settings once and chooses the first notary", async () => {
    const { bridge } = await open();
    expect(bridge.callNames()).toEqual(["get_settings"]);
    expect(screen.getByRole("heading", { name: "Vertrag erstellen" })).toBeInTheDocument();
    expect(field("Notar")).toHaveDisplayValue("Dr. Anna Berger, Notarin");
    expect(within(field("Notar")).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Dr. Anna Berger, Notarin",
      "Dr. Anna Koch, Notarin",
    ]);
    expect(field("Vertragstyp")).toHaveDisplayValue("Vorsorgevollmacht");
    expect(screen.getByRole("navigation", { name: "Dokument-Erstellung" }).querySelector(".stepper-item.active")).toHaveTextContent(
      "1Vertragstyp",
    );
  });

  it("chooses a first substitute with its only candidate as represented notary", async () => {
    const substitute = notary("s1", "Vertreter", { isSubstitute: true, substitutesFor: ["n2", "s2"] });
    const otherSubstitute = notary("s2", "Zweiter", { isSubstitute: true });
    await open([substitute, KOCH, otherSubstitute]);
    expect(field("Notar")).toHaveDisplayValue("Dr. Anna Vertreter, Notarin (Substitut)");
    expect(field("Vertretener Notar")).toHaveDisplayValue("Dr. Anna Koch, Notarin");
    expect(within(field("Vertretener Notar")).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Bitte auswählen",
      "Dr. Anna Koch, Notarin",
    ]);
  });

  it("stops on the first step without notaries, without the represented notary, and without parties", async () => {
    await open([]);
    expect(field(/^Notar/)).toBeDisabled();
    expect(field(/^Notar/)).toHaveDisplayValue("Kein Notar hinterlegt");
    expect(screen.getByText("Noch keine Notare hinterlegt. Legen Sie welche unter Einstellungen → Stammdaten → Notare an.")).toBeInTheDocument();
    await pasteAndGo();
    expect(screen.getByText("Es ist kein Notar hinterlegt. Bitte legen Sie zuerst unter Einstellungen → Stammdaten → Notare einen Notar an.")).toHaveClass("error-message");
    cleanup();
    removeTestBridge();

    const substitute = notary("s1", "Vertreter", { isSubstitute: true, substitutesFor: ["n1", "n2"] });
    await open([substitute, BERGER, KOCH]);
    expect(field("Vertretener Notar")).toHaveDisplayValue("Bitte auswählen");
    await pasteAndGo("Musterbank AG");
    expect(screen.getByText("Bitte wählen Sie den vertretenen Notar aus.")).toBeInTheDocument();
    await user().selectOptions(field("Vertretener Notar"), "n2");
    await user().click(button("Weiter"));
    expect(screen.queryByText("Bitte wählen Sie den vertretenen Notar aus.")).toBeNull();
    expect(screen.getByText("Keine Parteien erkannt. Bitte prüfen Sie den eingefügten Text.")).toHaveClass("inline-status");
    expect(screen.getByRole("heading", { name: "Vertragstyp" })).toBeInTheDocument();
  });

  it("walks the steps, keeps corrections when going back and on, and parses again only a changed text", async () => {
    await open();
    await pasteAndGo();
    expect(screen.getByRole("heading", { name: "Vollmachtgeber" })).toBeInTheDocument();
    expect(field("Vorname *")).toHaveValue("Maria");
    expect(field("Geburtsdatum *")).toHaveValue("03.04.1950");
    expect(field("Ort *")).toHaveValue("Wels");
    fireEvent.change(field("Vorname *"), { target: { value: "Maria Theresia" } });

    await user().click(button("Weiter"));
    expect(screen.getByRole("heading", { name: "Bevollmächtigte Personen" })).toBeInTheDocument();
    // Spouse before child.
    expect(screen.getAllByLabelText("Vorname *").map((input) => (input as HTMLInputElement).value)).toEqual(["Eva", "Thomas"]);
    expect(screen.getAllByLabelText("Relation *").map((select) => (select as HTMLSelectElement).value)).toEqual([
      "spouse_female",
      "child_male",
    ]);
    fireEvent.change(screen.getAllByLabelText("Nachname *")[1], { target: { value: "Huber-Berger" } });

    await user().click(button("Zurück"));
    await user().click(button("Zurück"));
    await user().click(button("Weiter"));
    expect(field("Vorname *")).toHaveValue("Maria Theresia");
    await user().click(button("Weiter"));
    expect((screen.getAllByLabelText("Nachname *")[1] as HTMLInputElement).value).toBe("Huber-Berger");

    await user().click(button("Weiter"));
    expect(screen.getByRole("heading", { name: "Zusammenfassung & Word-Export" })).toBeInTheDocument();
    expect(screen.getByText("Maria Theresia Huber")).toBeInTheDocument();
    expect(screen.getByText("03.04.1950")).toBeInTheDocument();
    expect(screen.getByText("Hauptstraße 5, Wels, Österreich")).toBeInTheDocument();
    expect(screen.getByText("Bevollmächtigte Person, Ehefrau")).toBeInTheDocument();

    // A changed text is read afresh.
    await user().click(button("Zurück"));
    await user().click(button("Zurück"));
    await user().click(button("Zurück"));
    fireEvent.change(field("Parteien-Freitext"), { target: { value: TEXT.replace("Maria", "Martha") } });
    await user().click(button("Weiter"));
    expect(field("Vorname *")).toHaveValue("Martha");
  });

  it("keeps Weiter disabled for an impossible or incomplete birth date of the principal", async () => {
    await open();
    await pasteAndGo(TEXT.replace("3.4.1950", "31.2.1950"));
    expect(field("Geburtsdatum *")).toHaveValue("31.02.1950");
    expect(button("Weiter")).toBeDisabled();
    fireEvent.change(field("Geburtsdatum *"), { target: { value: "28.02.19" } });
    expect(field("Geburtsdatum *")).toHaveValue("28.02.19");
    expect(button("Weiter")).toBeDisabled();
    fireEvent.change(field("Geburtsdatum *"), { target: { value: "28.02.1950" } });
    expect(button("Weiter")).toBeEnabled();
  });

  it("refuses incomplete and conflicting authorised persons with messages at both relations", async () => {
    await open();
    await pasteAndGo();
    await user().click(button("Weiter"));
    const relations = () => screen.getAllByLabelText(/^Relation \*/) as HTMLSelectElement[];

    await user().selectOptions(relations()[0], "custom");
    fireEvent.change(field("Sonderrelation *"), { target: { value: "   " } });
    await user().click(button("Weiter"));
    expect(screen.getByText("Bitte füllen Sie bei jeder bevollmächtigten Person Rolle, Personendaten und Relation vollständig aus.")).toHaveClass("error-message");

    await user().selectOptions(relations()[0], "spouse_male");
    expect(screen.queryByText(/vollständig aus/)).toBeNull();
    await user().selectOptions(relations()[1], "partner_female");
    await user().click(button("Weiter"));
    expect(screen.getByText("Bitte prüfen Sie die Relationen. Ehepartner, Mutter und Vater dürfen jeweils nur einmal vorkommen.")).toBeInTheDocument();
    expect(screen.getAllByText("Es kann nur ein Ehegatte bzw. eine Ehegattin ausgewählt werden.")).toHaveLength(2);
    expect(relations()[0]).toHaveClass("input-invalid");
    expect(relations()[1]).toHaveClass("input-invalid");

    await user().selectOptions(relations()[1], "child_female");
    expect(screen.queryByText(/Ehegattin/)).toBeNull();
    expect(screen.queryByText(/Relationen/)).toBeNull();
    await user().click(button("Weiter"));
    expect(screen.getByRole("heading", { name: "Zusammenfassung & Word-Export" })).toBeInTheDocument();
  });

  it("marks each missing field of the authorised persons, brings the first into view and keeps the sentence", async () => {
    const shown: Element[] = [];
    const scrollIntoView = vi.fn(function (this: Element) {
      shown.push(this);
    });
    Element.prototype.scrollIntoView = scrollIntoView;
    try {
      await open();
      await pasteAndGo(FOUR_PEOPLE);
      await user().click(button("Weiter"));
      const all = (label: string) => screen.getAllByLabelText(label) as (HTMLInputElement | HTMLSelectElement)[];
      // Person 4 without relation, person 2 without place and with half a birth date.
      await user().selectOptions(all("Relation *")[3], "");
      fireEvent.change(all("Ort *")[1], { target: { value: "" } });
      fireEvent.change(all("Geburtsdatum *")[1], { target: { value: "03.03." } });
      // Typed into without being left, the half date says nothing yet.
      expect(document.querySelectorAll('[aria-invalid="true"]')).toHaveLength(0);

      await user().click(button("Weiter"));
      expect(screen.getByText(INCOMPLETE)).toHaveClass("error-message");
      expect(screen.getByRole("heading", { name: "Bevollmächtigte Personen" })).toBeInTheDocument();
      const marked = Array.from(document.querySelectorAll('[aria-invalid="true"]'));
      expect(marked).toEqual([all("Geburtsdatum *")[1], all("Ort *")[1], all("Relation *")[3]]);
      for (const control of marked) expect(control).toHaveClass("input-invalid");
      expect(all("Geburtsdatum *")[1]).toHaveAccessibleDescription("Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ).");
      expect(all("Ort *")[1]).toHaveAccessibleDescription("Bitte ausfüllen.");
      expect(all("Relation *")[3]).toHaveAccessibleDescription("Bitte wählen Sie eine Relation aus.");
      // The first in the order of the page is brought into view and focused.
      expect(shown).toEqual([all("Geburtsdatum *")[1]]);
      expect(scrollIntoView).toHaveBeenCalledWith({ block: "center" });
      expect(all("Geburtsdatum *")[1]).toHaveFocus();

      // A field filled in loses its mark at once; the others keep theirs.
      fireEvent.change(all("Ort *")[1], { target: { value: "Wien" } });
      expect(all("Ort *")[1]).not.toHaveAttribute("aria-invalid");
      expect(all("Ort *")[1]).not.toHaveClass("input-invalid");
      expect(screen.queryByText("Bitte ausfüllen.")).toBeNull();
      expect(all("Relation *")[3]).toHaveAttribute("aria-invalid", "true");
      expect(screen.getByText(INCOMPLETE)).toBeInTheDocument();

      // A second refusal brings the first remaining field into view again.
      await user().click(button("Weiter"));
      expect(shown).toEqual([all("Geburtsdatum *")[1], all("Geburtsdatum *")[1]]);
      fireEvent.change(all("Geburtsdatum *")[1], { target: { value: "03.03.1980" } });
      await user().click(button("Weiter"));
      expect(shown.at(-1)).toBe(all("Relation *")[3]);
      expect(all("Relation *")[3]).toHaveFocus();

      // Adding a person takes the marks away; the next refusal marks its empty fields.
      await user().click(button("Person hinzufügen"));
      expect(document.querySelectorAll('[aria-invalid="true"]')).toHaveLength(0);
      await user().click(screen.getAllByRole("button", { name: "Person entfernen" })[4]);
      await user().selectOptions(all("Relation *")[3], "child_female");
      expect(screen.queryByText(INCOMPLETE)).toBeNull();
      await user().click(button("Weiter"));
      expect(screen.getByRole("heading", { name: "Zusammenfassung & Word-Export" })).toBeInTheDocument();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("marks every empty field of a person added by hand", async () => {
    Element.prototype.scrollIntoView = vi.fn();
    try {
      await open();
      await pasteAndGo();
      await user().click(button("Weiter"));
      await user().click(button("Person hinzufügen"));
      await user().click(button("Weiter"));
      const card = screen.getAllByRole("article")[2];
      const marked = Array.from(card.querySelectorAll('[aria-invalid="true"]')).map(
        (control) => control.closest("label")?.querySelector(".field-label")?.textContent,
      );
      expect(marked).toEqual(["Vorname *", "Nachname *", "Geburtsdatum *", "Adresse *", "Ort *", "Relation *"]);
      expect(within(card).getByRole("textbox", { name: "Vorname *" })).toHaveFocus();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("leaves a refusal and its marks behind when going back a step", async () => {
    Element.prototype.scrollIntoView = vi.fn();
    try {
      await open();
      await pasteAndGo();
      await user().click(button("Weiter"));
      await user().click(button("Person hinzufügen"));
      await user().click(button("Weiter"));
      expect(screen.getByText(INCOMPLETE)).toHaveClass("error-message");

      await user().click(button("Zurück"));
      expect(screen.queryByRole("heading", { name: "Bevollmächtigte Personen" })).toBeNull();
      expect(screen.queryByText(INCOMPLETE)).toBeNull();
      expect(document.querySelector(".error-message")).toBeNull();

      await user().click(button("Weiter"));
      expect(screen.getByRole("heading", { name: "Bevollmächtigte Personen" })).toBeInTheDocument();
      expect(document.querySelectorAll('[aria-invalid="true"]')).toHaveLength(0);
      expect(screen.queryByText(INCOMPLETE)).toBeNull();
    } finally {
      delete (Element.prototype as Partial<Element>).scrollIntoView;
    }
  });

  it("opens every step at its top", async () => {
    await open();
    const main = () => document.querySelector("main") as HTMLElement;
    const scrolledTo = async (action: () => Promise<void>, heading: string) => {
      main().scrollTop = 900;
      await action();
      expect(screen.getByRole("heading", { name: heading })).toBeInTheDocument();
      expect(main().scrollTop).toBe(0);
    };
    fireEvent.change(field("Parteien-Freitext"), { target: { value: TEXT } });
    await scrolledTo(() => user().click(button("Weiter")), "Vollmachtgeber");
    await scrolledTo(() => user().click(button("Weiter")), "Bevollmächtigte Personen");
    await scrolledTo(() => user().click(button("Weiter")), "Zusammenfassung & Word-Export");
    await scrolledTo(() => user().click(button("Zurück")), "Bevollmächtigte Personen");
    await scrolledTo(() => user().click(button("Zurück")), "Vollmachtgeber");
    // Editing within a step leaves it where the user scrolled to.
    main().scrollTop = 900;
    fireEvent.change(field("Ort *"), { target: { value: "Linz" } });
    expect(main().scrollTop).toBe(900);
  });

  it("shows the degrees behind the name among the titles", async () => {
    await open();
    await pasteAndGo(TEXT.replace("Herr Thomas Huber", "Herr Mag. Dr. Florian Huber-Lechner, BSc"));
    await user().click(button("Weiter"));
    const person = screen.getAllByRole("article").find((card) => within(card).queryByDisplayValue("Florian")) as HTMLElement;
    expect(within(person).getByRole("textbox", { name: "Titel" })).toHaveValue("Mag. Dr. BSc");
    expect(within(person).getByRole("textbox", { name: "Vorname *" })).toHaveValue("Florian");
    expect(within(person).getByRole("textbox", { name: "Nachname *" })).toHaveValue("Huber-Lechner");
  });

  it("takes a birth date typed with one-digit day and month and says what is wrong with one that is not a date", async () => {
    await open();
    await pasteAndGo();
    const date = () => field("Geburtsdatum *");
    await user().clear(date());
    await user().type(date(), "1.2.1950");
    expect(date()).toHaveValue("01.02.1950");
    expect(button("Weiter")).toBeEnabled();

    await user().clear(date());
    await user().type(date(), "31.02.1950");
    expect(button("Weiter")).toBeDisabled();
    expect(date()).toHaveAccessibleDescription("Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat.");

    await user().clear(date());
    await user().type(date(), "1.12.");
    await user().click(field("Ort *"));
    expect(button("Weiter")).toBeDisabled();
    expect(date()).toHaveAccessibleDescription("Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ).");
    await user().type(date(), "1950");
    expect(date()).toHaveValue("01.12.1950");
    expect(date()).not.toHaveAttribute("aria-invalid");
    await user().click(button("Weiter"));
    expect(screen.getByRole("heading", { name: "Bevollmächtigte Personen" })).toBeInTheDocument();
  });

  it("locks the gender while the relation fixes it", async () => {
    await open();
    await pasteAndGo();
    await user().click(button("Weiter"));
    const gender = () => screen.getAllByLabelText("Geschlecht *")[1] as HTMLSelectElement;
    const relation = () => screen.getAllByLabelText("Relation *")[1] as HTMLSelectElement;
    await user().selectOptions(relation(), "child_female");
    expect(gender()).toHaveValue("weiblich");
    expect(gender()).toBeDisabled();
    await user().selectOptions(relation(), "custom");
    expect(gender()).toBeEnabled();
    expect(gender()).toHaveValue("weiblich");
    await user().selectOptions(gender(), "divers");
    fireEvent.change(field("Sonderrelation *"), { target: { value: "Nichte" } });
    await user().selectOptions(relation(), "sibling_male");
    expect(screen.queryByLabelText("Sonderrelation *")).toBeNull();
    await user().selectOptions(relation(), "custom");
    expect(field("Sonderrelation *")).toHaveValue("");
    expect(within(relation()).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "Bitte auswählen",
      "Ehemann",
      "Ehefrau",
      "Sohn",
      "Tochter",
      "Vater",
      "Mutter",
      "Bruder",
      "Schwester",
      "Lebenspartner",
      "Lebenspartnerin",
      "Sonderrelation",
    ]);
  });

  it("reads a person's own text, guessing the relation only when none is chosen", async () => {
    await open();
    await pasteAndGo();
    await user().click(button("Weiter"));
    await user().click(button("Person hinzufügen"));
    const raw = () => screen.getAllByLabelText("Freitext für diese Person")[2];
    fireEvent.change(raw(), { target: { value: "Gasse 1 ohne Anrede" } });
    await user().click(screen.getAllByRole("button", { name: "Details herausfiltern" })[2]);
    expect((screen.getAllByLabelText("Vorname *")[2] as HTMLInputElement).value).toBe("");

    fireEvent.change(raw(), { target: { value: "Herr Paul Huber\nGasse 1\n4600 Wels\ngeboren am 1.1.1975" } });
    await user().click(screen.getAllByRole("button", { name: "Details herausfiltern" })[2]);
    expect((screen.getAllByLabelText("Vorname *")[2] as HTMLInputElement).value).toBe("Paul");
    expect((screen.getAllByLabelText("Geburtsdatum *")[2] as HTMLInputElement).value).toBe("01.01.1975");
    expect((screen.getAllByLabelText("Relation *")[2] as HTMLSelectElement).value).toBe("child_male");
    expect((screen.getAllByLabelText("Geschlecht *")[2] as HTMLSelectElement).value).toBe("männlich");

    // A chosen relation stays and fixes the gender.
    await user().selectOptions(screen.getAllByLabelText("Relation *")[2], "sibling_female");
    await user().click(screen.getAllByRole("button", { name: "Details herausfiltern" })[2]);
    expect((screen.getAllByLabelText("Relation *")[2] as HTMLSelectElement).value).toBe("sibling_female");
    expect((screen.getAllByLabelText("Geschlecht *")[2] as HTMLSelectElement).value).toBe("weiblich");
  });

  it("ranks the persons in the order box, and adding or removing a person clears the ranks", async () => {
    await open();
    await pasteAndGo();
    await user().click(button("Weiter"));
    await user().click(button("Person hinzufügen"));
    const third = 2;
    for (const [label, value] of [
      ["Vorname *", "Paul"],
      ["Nachname *", "Berger"],
      ["Geburtsdatum *", "01.01.1990"],
      ["Adresse *", "Gasse 1"],
      ["Ort *", "Wels"],
    ]) {
      fireEvent.change(screen.getAllByLabelText(label)[third], { target: { value } });
    }
    await user().selectOptions(screen.getAllByLabelText("Relation *")[third], "sibling_male");
    await user().click(button("Weiter"));

    const box = () => screen.getByRole("heading", { name: "Vertretungsreihenfolge" }).parentElement as HTMLElement;
    const checkbox = () => within(box()).getByRole("checkbox", { name: "Vertretungsreihenfolge festlegen" });
    expect(checkbox()).not.toBeChecked();
    await user().click(checkbox());
    expect(checkbox()).toBeChecked();
    const rows = () => within(box()).getAllByRole("combobox") as HTMLSelectElement[];
    expect(rows().map((select) => select.getAttribute("aria-label"))).toEqual([
      "Priorität für Eva Huber",
      "Priorität für Thomas Huber",
      "Priorität für Paul Berger",
    ]);
    expect(within(rows()[0]).getAllByRole("option").map((option) => option.textContent)).toEqual([
      "1. Primär",
      "2. Sekundär",
      "3. Tertiär",
    ]);
    await user().selectOptions(rows()[2], "0");
    expect(rows().map((select) => select.getAttribute("aria-label"))).toEqual([
      "Priorität für Paul Berger",
      "Priorität für Thomas Huber",
      "Priorität für Eva Huber",
    ]);
    expect(rows().map((select) => select.value)).toEqual(["0", "1", "2"]);
    expect(within(box()).getByText("Paul Berger").parentElement).toHaveTextContent("Paul Berger · Bruder");

    await user().click(checkbox());
    expect(within(box()).queryAllByRole("combobox")).toHaveLength(0);
    await user().click(checkbox());
    expect(rows().map((select) => select.getAttribute("aria-label"))[0]).toBe("Priorität für Eva Huber");

    await user().click(button("Zurück"));
    await user().click(screen.getAllByRole("button", { name: "Person entfernen" })[2]);
    await user().click(button("Weiter"));
    expect(checkbox()).not.toBeChecked();
    await user().click(checkbox());
    expect(within(rows()[1]).getAllByRole("option").map((option) => option.textContent)).toEqual(["1. Primär", "2. Hilfsweise"]);
  });

  it("sends the whole form, shows the result and resets to a wizard without notary choice", async () => {
    const { bridge, exits } = await open([BERGER], (name) => {
      if (name === "create_document") {
        return [{ filePath: "/docs/Vorsorgevollmacht-20261217-101500.docx", fileName: "Vorsorgevollmacht-20261217-101500.docx", message: "Word-Dokument wurde aus der Kanzlei-Vorlage erstellt (Layout unverändert)." }];
      }
      return null;
    });
    await pasteAndGo();
    await user().click(button("Weiter"));
    await user().click(button("Weiter"));
    await user().click(button("Word-Dokument generieren"));
    await act(() => bridge.idle());
    const call = bridge.calls.find((entry) => entry.name === "create_document");
    const form = call?.args.form as Record<string, unknown>;
    expect(Object.keys(form).sort()).toEqual(
      ["authorizedPeople", "createPdf", "documentTitle", "notar", "notarId", "principal", "representedNotarId", "sourceText"].sort(),
    );
    expect(form).toMatchObject({
      documentTitle: "Vorsorgevollmacht",
      sourceText: TEXT,
      notar: "Dr. Anna Berger, Notarin",
      notarId: "n1",
      representedNotarId: "",
      createPdf: false,
      principal: { vorname: "Maria", nachname: "Huber", geburtsdatum: "1950-04-03", staat: "Österreich" },
    });
    const people = form.authorizedPeople as Record<string, unknown>[];
    expect(people.map((person) => [person.vorname, person.relationCode, person.priority, typeof person.rawText])).toEqual([
      ["Eva", "spouse_female", null, "string"],
      ["Thomas", "child_male", null, "string"],
    ]);

    expect(screen.getByRole("heading", { name: "Export abgeschlossen" })).toBeInTheDocument();
    expect(screen.getByText("Vorsorgevollmacht-20261217-101500.docx")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Vertretungsreihenfolge" })).toBeNull();
    expect(document.querySelectorAll(".stepper-item.completed")).toHaveLength(4);
    await user().click(button("Zum Start"));
    expect(exits).toEqual([1]);

    await user().click(button("Dokument neu generieren"));
    expect(screen.getByRole("heading", { name: "Vertragstyp" })).toBeInTheDocument();
    expect((field("Notar") as HTMLSelectElement).value).toBe("");
    expect(field("Parteien-Freitext")).toHaveValue("");
    await pasteAndGo();
    expect(screen.getByText("Bitte wählen Sie einen Notar aus.")).toBeInTheDocument();
    await user().selectOptions(field("Notar"), "n1");
    await user().click(button("Weiter"));
    expect(field("Vorname *")).toHaveValue("Maria");
  });

  it.each([
    ["the program's sentence word for word", "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal.", "Bitte vergeben Sie jeden Rang der Vertretungsreihenfolge genau einmal."],
    ["the fixed text for a failure without text", "  ", "Das Dokument konnte nicht erstellt werden."],
  ])("shows %s when the program refuses", async (_case, refusal, shown) => {
    const { bridge } = await open([BERGER], (name) => {
      if (name === "create_document") throw refusal;
      return null;
    });
    await pasteAndGo();
    await user().click(button("Weiter"));
    await user().click(button("Weiter"));
    await user().click(button("Word-Dokument generieren"));
    await act(() => bridge.idle());
    expect(screen.getByText(shown)).toHaveClass("error-message");
    expect(screen.getByRole("heading", { name: "Zusammenfassung & Word-Export" })).toBeInTheDocument();
    expect(button("Zurück")).toBeEnabled();
  });

  it("offers no ranks for four persons and says why in one line", async () => {
    await open();
    await pasteAndGo(FOUR_PEOPLE);
    await user().click(button("Weiter"));
    expect(screen.getAllByLabelText("Vorname *")).toHaveLength(4);
    await user().click(button("Weiter"));
    const box = screen.getByRole("heading", { name: "Vertretungsreihenfolge" }).parentElement as HTMLElement;
    expect(within(box).queryByRole("checkbox")).toBeNull();
    expect(within(box).queryAllByRole("combobox")).toHaveLength(0);
    expect(within(box).getByText("Eine Vertretungsreihenfolge kann nur für zwei oder drei bevollmächtigte Personen festgelegt werden.")).toBeInTheDocument();
  });

  it("keeps Zurück disabled while the document is written, so the result is not left behind", async () => {
    let finish: (value: unknown) => void = () => undefined;
    await open([BERGER], (name) => {
      if (name === "create_document") return new Promise((resolve) => (finish = resolve));
      return null;
    });
    await pasteAndGo();
    await user().click(button("Weiter"));
    await user().click(button("Weiter"));
    await user().click(button("Word-Dokument generieren"));
    expect(button("Wird generiert…")).toBeDisabled();
    expect(button("Zurück")).toBeDisabled();
    await act(async () => finish([{ filePath: "/docs/V.docx", fileName: "V.docx", message: "Word-Dokument wurde erstellt." }]));
    expect(screen.getByRole("heading", { name: "Export abgeschlossen" })).toBeInTheDocument();
    expect(screen.getByText("V.docx")).toBeInTheDocument();
  });

  it("keeps each card with its person when another is removed, and sends no address to the service", async () => {
    const requests = vi.fn(() => Promise.reject(new Error("kein Netz im Test")));
    vi.stubGlobal("fetch", requests);
    try {
      await open();
      await pasteAndGo(FOUR_PEOPLE);
      await user().click(button("Weiter"));
      const addresses = () => screen.getAllByLabelText("Adresse *") as HTMLInputElement[];
      const second = addresses()[1];
      expect(second).toHaveValue("Gasse 2");
      await user().click(screen.getAllByRole("button", { name: "Person entfernen" })[0]);
      expect(addresses()).toHaveLength(3);
      // The same field, still holding its own person's address.
      expect(addresses()[0]).toBe(second);
      expect(addresses().map((input) => input.value)).toEqual(["Gasse 2", "Gasse 3", "Gasse 4"]);
      await act(() => new Promise((resolve) => setTimeout(resolve, 450)));
      expect(requests).not.toHaveBeenCalled();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each([
    [
      "the program's sentence",
      "Einstellungen sind beschädigt: [json.exception.parse_error.101] parse error",
      "Die Einstellungen konnten nicht gelesen werden, daher steht kein Notar zur Auswahl. Einstellungen sind beschädigt: [json.exception.parse_error.101] parse error",
    ],
    ["no sentence", "", "Die Einstellungen konnten nicht gelesen werden, daher steht kein Notar zur Auswahl."],
  ])("says that the settings could not be read, with %s, instead of sending the user to create a notary", async (_case, failure, shown) => {
    installTestBridge((name) => {
      if (name === "get_settings") throw failure;
      return null;
    });
    render(<DocumentWizard onExit={() => undefined} />);
    await act(async () => undefined);
    expect(field(/^Notar/)).toBeDisabled();
    expect(field(/^Notar/)).toHaveDisplayValue("Kein Notar verfügbar");
    expect(screen.getByText(shown)).toHaveClass("field-error-text");
    expect(screen.queryByText(/Legen Sie welche unter Einstellungen/)).toBeNull();
    await pasteAndGo();
    expect(screen.getAllByText(shown).map((element) => element.className)).toEqual(["field-error-text", "error-message"]);
    expect(screen.queryByText(/Bitte legen Sie zuerst/)).toBeNull();
  });
});
