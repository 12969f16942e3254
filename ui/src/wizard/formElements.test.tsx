import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it } from "vitest";
import type { AuthorizedPerson, Notar } from "../frame/commands";
import {
  isAuthorizedPersonComplete,
  isPersonComplete,
  missingAuthorizedPersonFields,
  missingFieldText,
  missingPersonFields,
} from "./completeness";
import { DateInput } from "./DateInput";
import { Field, TextInput } from "./fields";
import { NotaryChoice } from "./NotaryChoice";
import type { NotaryChoiceValue } from "./notaries";
import { BirthDateField } from "./PersonFields";
import { emptyAuthorizedPerson, emptyPerson } from "./persons";

function DateHarness({ initial = "" }: { initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <Field label="Geburtsdatum *">
      <DateInput value={value} onChange={setValue} />
    </Field>
  );
}

const nextFrame = () => act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));

describe("DateInput", () => {
  it("masks typed digits, drops letters and a ninth digit", async () => {
    render(<DateHarness />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    expect(input).toHaveAttribute("placeholder", "TT.MM.JJJJ");
    expect(input).toHaveAttribute("inputmode", "numeric");
    await userEvent.type(input, "12a0319509");
    expect(input).toHaveValue("12.03.1950");
  });

  it("brings a deleted dot back at once with the caret in front of it", async () => {
    render(<DateHarness initial="12.03.1950" />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.click(input);
    input.setSelectionRange(6, 6);
    await userEvent.keyboard("{Backspace}");
    await nextFrame();
    expect(input).toHaveValue("12.03.1950");
    expect([input.selectionStart, input.selectionEnd]).toEqual([5, 5]);
  });

  it("keeps a deleted dot behind the day deleted", async () => {
    render(<DateHarness initial="12." />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.click(input);
    input.setSelectionRange(3, 3);
    await userEvent.keyboard("{Backspace}");
    expect(input).toHaveValue("12");
  });

  it("puts the caret behind the digit typed in the middle, skipping a new dot", async () => {
    render(<DateHarness initial="1.03.1950" />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.click(input);
    input.setSelectionRange(1, 1);
    await userEvent.keyboard("2");
    await nextFrame();
    expect(input).toHaveValue("12.03.1950");
    expect(input.selectionStart).toBe(3);
  });

  it.each([
    ["1.2.1950", "01.02.1950"],
    ["1.12.1950", "01.12.1950"],
    ["12.3.1950", "12.03.1950"],
  ])("reads %s typed with its dots as %s", async (typed, shown) => {
    render(<DateHarness />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.type(input, typed);
    expect(input).toHaveValue(shown);
  });

  it("reads 1.2.1950 pasted as 01.02.1950", async () => {
    render(<DateHarness />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.click(input);
    await userEvent.paste("1.2.1950");
    expect(input).toHaveValue("01.02.1950");
  });

  it("lets a selected day be overtyped with two digits", async () => {
    render(<DateHarness initial="01.02.1950" />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.click(input);
    input.setSelectionRange(0, 2);
    await userEvent.keyboard("1");
    await nextFrame();
    await userEvent.keyboard("5");
    expect(input).toHaveValue("15.02.1950");
  });

  it("turns a pasted ISO date into digits that are no valid date", async () => {
    render(<DateHarness />);
    const input = screen.getByLabelText("Geburtsdatum *") as HTMLInputElement;
    await userEvent.click(input);
    await userEvent.paste("1950-02-01");
    expect(input).toHaveValue("19.50.0201");
  });
});

describe("BirthDateField", () => {
  function BirthDateHarness({ initial = "", error }: { initial?: string; error?: string }) {
    const [value, setValue] = useState(initial);
    return (
      <>
        <BirthDateField value={value} error={error} onChange={setValue} />
        <TextInput aria-label="Nächstes Feld" />
      </>
    );
  }
  const incomplete = "Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ).";
  const message = (input: HTMLElement) => input.closest("label")?.querySelector(".field-error-text") ?? null;

  it("says that an impossible date does not exist as soon as it is typed", async () => {
    render(<BirthDateHarness />);
    const input = screen.getByLabelText("Geburtsdatum *");
    await userEvent.type(input, "31.02.195");
    expect(message(input)).toBeNull();
    await userEvent.type(input, "0");
    expect(message(input)).toHaveTextContent("Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat.");
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(input).toHaveClass("input-invalid");
    expect(input).toHaveAccessibleDescription("Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat.");
    await userEvent.clear(input);
    await userEvent.type(input, "28.02.1950");
    expect(input).toHaveValue("28.02.1950");
    expect(message(input)).toBeNull();
    expect(input).not.toHaveAttribute("aria-invalid");
  });

  it("says that an incomplete date is incomplete once the field is left, and not while typing", async () => {
    render(<BirthDateHarness />);
    const input = screen.getByLabelText("Geburtsdatum *");
    await userEvent.type(input, "12.03.");
    expect(message(input)).toBeNull();
    await userEvent.click(screen.getByLabelText("Nächstes Feld"));
    expect(message(input)).toHaveTextContent(incomplete);
    expect(input).toHaveAccessibleDescription(incomplete);
    await userEvent.click(input);
    expect(message(input)).toBeNull();
    await userEvent.type(input, "1950");
    await userEvent.click(screen.getByLabelText("Nächstes Feld"));
    expect(message(input)).toBeNull();
  });

  it("says at once that an incomplete date it appears with is incomplete, as that was typed and left before", () => {
    render(<BirthDateHarness initial="12.03." />);
    expect(screen.getByLabelText("Geburtsdatum *")).toHaveAccessibleDescription(incomplete);
  });

  it("shows an impossible date from the parser at once, and says nothing about an empty field", () => {
    render(<BirthDateHarness initial="1950-02-31" />);
    expect(screen.getByText("Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat.")).toHaveClass("field-error-text");
    cleanup();
    render(<BirthDateHarness />);
    expect(document.querySelector(".field-error-text")).toBeNull();
  });

  it("shows the message it is given, also while the field has the focus", async () => {
    render(<BirthDateHarness error="Bitte ausfüllen." />);
    const input = screen.getByLabelText("Geburtsdatum *");
    await userEvent.click(input);
    expect(input).toHaveAccessibleDescription("Bitte ausfüllen.");
    expect(input).toHaveAttribute("aria-invalid", "true");
  });
});

describe("Field", () => {
  it("is one label with caption, control and an optional hint", () => {
    const { container } = render(
      <>
        <Field label="Titel">
          <TextInput value="" readOnly />
        </Field>
        <Field label="Relation *" hint="Hinweis">
          <TextInput value="" readOnly />
        </Field>
        <Field label="Ort *" hint="">
          <TextInput value="" readOnly />
        </Field>
      </>,
    );
    const labels = container.querySelectorAll("label.field");
    expect(labels).toHaveLength(3);
    expect(Array.from(labels[1].children).map((child) => child.className)).toEqual(["field-label", "input", "field-hint"]);
    expect(labels[2].querySelector(".field-hint")).toBeNull();
    expect(screen.getByLabelText("Titel")).toHaveClass("input");
  });

  it("names a control drawn through a function by its caption alone and describes it by hint and error", () => {
    render(
      <Field label="Ort *" hint="Mit Postleitzahl" error="Bitte ausfüllen.">
        {(marks) => <TextInput {...marks} value="" readOnly />}
      </Field>,
    );
    const input = screen.getByRole("textbox", { name: "Ort *" });
    expect(input).toHaveClass("input input-invalid");
    expect(input).toHaveAttribute("aria-invalid", "true");
    expect(input).toHaveAccessibleDescription("Mit Postleitzahl Bitte ausfüllen.");
    expect(screen.getByText("Bitte ausfüllen.")).toHaveClass("field-error-text");
  });
});

describe("completeness", () => {
  const complete = {
    ...emptyPerson("weiblich"),
    vorname: "Eva",
    nachname: "Huber",
    geburtsdatum: "1950-02-01",
    adresse: "Gasse 1",
    ort: "Wels",
  };

  it("needs only the place beside names, birth date and address while the country is the start value", () => {
    expect(emptyPerson().staat).toBe("Österreich");
    expect(isPersonComplete(complete)).toBe(true);
    expect(isPersonComplete({ ...complete, ort: " " })).toBe(false);
    expect(isPersonComplete({ ...complete, titel: "", rawText: undefined })).toBe(true);
  });

  it.each([
    ["an incomplete date", "12.03."],
    ["an impossible date", "31.02.1950"],
    ["a one-digit day", "1.2.1950"],
  ])("keeps a person with %s incomplete", (_case, geburtsdatum) => {
    expect(isPersonComplete({ ...complete, geburtsdatum })).toBe(false);
  });

  it("names the fields that keep a person incomplete, in the order of the editor, with their messages", () => {
    const person: AuthorizedPerson = { ...emptyAuthorizedPerson(), ...complete, relationCode: "child_female" };
    expect(missingPersonFields(complete)).toEqual([]);
    expect(missingPersonFields({ ...complete, vorname: " ", geburtsdatum: "12.03.", staat: "" })).toEqual(["vorname", "geburtsdatum", "staat"]);
    expect(missingAuthorizedPersonFields(person)).toEqual([]);
    const gaps: AuthorizedPerson = { ...person, rolle: "", ort: "", geburtsdatum: "31.02.1950", relationCode: "" };
    expect(missingAuthorizedPersonFields(gaps)).toEqual(["rolle", "geburtsdatum", "ort", "relationCode"]);
    expect(missingAuthorizedPersonFields({ ...person, relationCode: "custom", customRelation: " " })).toEqual(["customRelation"]);
    expect(
      (["rolle", "geburtsdatum", "ort", "relationCode", "customRelation"] as const).map((key) => missingFieldText(gaps, key)),
    ).toEqual([
      "Bitte auswählen.",
      "Den 31.02.1950 gibt es nicht. Bitte prüfen Sie Tag und Monat.",
      "Bitte ausfüllen.",
      "Bitte wählen Sie eine Relation aus.",
      "Bitte ausfüllen.",
    ]);
    expect(missingFieldText({ ...gaps, geburtsdatum: "" }, "geburtsdatum")).toBe("Bitte ausfüllen.");
    expect(missingFieldText({ ...gaps, geburtsdatum: "12.03." }, "geburtsdatum")).toBe(
      "Bitte geben Sie das Datum vollständig ein (TT.MM.JJJJ).",
    );
  });

  it("needs role and relation of an authorised person and the text of a special relation", () => {
    const person: AuthorizedPerson = { ...emptyAuthorizedPerson(), ...complete, relationCode: "child_female" };
    expect(emptyAuthorizedPerson()).toMatchObject({ rolle: "Bevollmächtigte Person", geschlecht: "weiblich", relationCode: "", customRelation: "", priority: null });
    expect(isAuthorizedPersonComplete(person)).toBe(true);
    expect(isAuthorizedPersonComplete({ ...person, relationCode: "" })).toBe(false);
    expect(isAuthorizedPersonComplete({ ...person, rolle: "" })).toBe(false);
    expect(isAuthorizedPersonComplete({ ...person, relationCode: "custom", customRelation: "   " })).toBe(false);
    expect(isAuthorizedPersonComplete({ ...person, relationCode: "custom", customRelation: "Nichte", geschlecht: "divers" })).toBe(true);
  });
});

describe("NotaryChoice", () => {
  const only: Notar = { id: "n1", titel: "", vorname: "Eva", nachname: "Berger", zusatz: "", isSubstitute: false, substitutesFor: [] };

  function ChoiceHarness({ notaries }: { notaries: Notar[] }) {
    const [choice, setChoice] = useState<Partial<NotaryChoiceValue>>({});
    return (
      <>
        <NotaryChoice
          notaries={notaries}
          notarId={choice.notarId}
          representedNotarId={choice.representedNotarId}
          onNotaryChange={setChoice}
          onRepresentedChange={(representedNotarId) => setChoice((current) => ({ ...current, representedNotarId }))}
        />
        <output>{JSON.stringify(choice)}</output>
      </>
    );
  }

  it("shows no choice while none is made, and the only notary can be chosen", async () => {
    render(<ChoiceHarness notaries={[only]} />);
    const select = screen.getByLabelText("Notar") as HTMLSelectElement;
    expect(select.value).toBe("");
    expect(Array.from(select.options).filter((option) => !option.hidden).map((option) => option.text)).toEqual(["Eva Berger"]);
    await userEvent.selectOptions(select, "n1");
    expect(JSON.parse(screen.getByRole("status").textContent ?? "")).toEqual({ notarId: "n1", notar: "Eva Berger", representedNotarId: "" });
    expect(Array.from(select.options).map((option) => option.text)).toEqual(["Eva Berger"]);
  });

  it("offers a substitute only the notaries it names that are no substitutes", async () => {
    const a: Notar = { ...only, id: "a", nachname: "Alt" };
    const b: Notar = { ...only, id: "b", nachname: "Bauer" };
    const other: Notar = { ...only, id: "s2", nachname: "Sub", isSubstitute: true };
    const substitute: Notar = { ...only, id: "s1", nachname: "Vertreter", isSubstitute: true, substitutesFor: ["b", "s2", "a"] };
    render(<ChoiceHarness notaries={[a, b, other, substitute]} />);
    await userEvent.selectOptions(screen.getByLabelText("Notar"), "s1");
    const represented = screen.getByLabelText("Vertretener Notar") as HTMLSelectElement;
    expect(Array.from(represented.options).map((option) => option.text)).toEqual(["Bitte auswählen", "Eva Alt", "Eva Bauer"]);
    expect(represented.value).toBe("");
    await userEvent.selectOptions(represented, "b");
    expect(JSON.parse(screen.getByRole("status").textContent ?? "")).toMatchObject({ notarId: "s1", representedNotarId: "b" });
  });
});
