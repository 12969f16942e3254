// "Vertrag erstellen": four steps from the pasted office text to the power of
// attorney. All steps edit one form; nothing is stored until the document is
// generated.
import {
  ArrowLeft,
  ArrowRight,
  ClipboardCheck,
  ClipboardList,
  FileText,
  House,
  Plus,
  RotateCcw,
  Trash2,
  User,
  Users,
  WandSparkles,
} from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button } from "../frame/Button";
import {
  commandErrorText,
  createDocument,
  getSettings,
  getTextProfile,
  type AuthorizedPerson,
  type FileResult,
  type Notar,
} from "../frame/commands";
import { ResultPanel } from "../frame/handover";
import { applyParsedParties } from "./applyParsedParties";
import { AuthorizedPersonEditor } from "./AuthorizedPersonEditor";
import { missingAuthorizedPersonFields, missingFieldText, type AuthorizedPersonFieldKey } from "./completeness";
import { DocumentSummary } from "./DocumentSummary";
import { Field, TextArea } from "./fields";
import { chooseNotary, findNotary } from "./notaries";
import { newCardKeys } from "./cardKeys";
import { NotaryChoice } from "./NotaryChoice";
import { DEFAULT_TEXT_PROFILE, parseSingleParty } from "./partyParser";
import type { Person } from "./persons";
import type { FieldErrors } from "./PersonFields";
import { PrincipalEditor } from "./PrincipalEditor";
import { genderForRelationCode, hasRelationConflict, inferRelation, relationConflict, updateAuthorizedPersonField } from "./relations";
import { RepresentationOrderBox } from "./RepresentationOrderBox";
import {
  addAuthorizedPerson,
  documentRequest,
  DOCUMENT_TYPES,
  initialDocumentForm,
  isStepComplete,
  removeAuthorizedPerson,
  setRepresentationOrder,
  WIZARD_STEPS,
  type WizardForm,
} from "./wizardForm";
import { WizardPanel } from "./WizardPanel";
import { WizardStepper } from "./WizardStepper";

export interface DocumentWizardProps {
  onExit: () => void;
}

export const NO_NOTARY_STORED =
  "Es ist kein Notar hinterlegt. Bitte legen Sie zuerst unter Einstellungen → Stammdaten → Notare einen Notar an.";
const CHOOSE_NOTARY = "Bitte wählen Sie einen Notar aus.";
const CHOOSE_REPRESENTED = "Bitte wählen Sie den vertretenen Notar aus.";
const INCOMPLETE_PEOPLE = "Bitte füllen Sie bei jeder bevollmächtigten Person Rolle, Personendaten und Relation vollständig aus.";
const RELATION_CONFLICT = "Bitte prüfen Sie die Relationen. Ehepartner, Mutter und Vater dürfen jeweils nur einmal vorkommen.";
const GENERATION_FAILED = "Das Dokument konnte nicht erstellt werden.";
const SETTINGS_UNREADABLE = "Die Einstellungen konnten nicht gelesen werden, daher steht kein Notar zur Auswahl.";

// What the wizard says when get_settings failed: that the settings could not
// be read, with the program's own sentence when it gave one.
export function settingsUnreadableText(failure: unknown): string {
  const detail = commandErrorText(failure, "");
  return detail === "" ? SETTINGS_UNREADABLE : `${SETTINGS_UNREADABLE} ${detail}`;
}
const LAST_STEP = WIZARD_STEPS.length - 1;

// The message below each field that keeps the person from being complete.
function missingFieldErrors(person: AuthorizedPerson): FieldErrors<AuthorizedPersonFieldKey> {
  return Object.fromEntries(missingAuthorizedPersonFields(person).map((key) => [key, missingFieldText(person, key)]));
}

// The notary chosen on opening: the form's own when it names one of the list,
// else the first of the list.
function withDefaultNotary(form: WizardForm, notaries: readonly Notar[]): WizardForm {
  if (notaries.length === 0) return { ...form, notar: "" };
  if (findNotary(notaries, form.notarId)) return form;
  return { ...form, ...chooseNotary(notaries, notaries[0]) };
}

export function DocumentWizard({ onExit }: DocumentWizardProps) {
  const [form, setForm] = useState<WizardForm>(initialDocumentForm);
  const [notaries, setNotaries] = useState<Notar[]>([]);
  // Set when the settings could not be read: then no notary is known, which
  // is not the same as none being stored.
  const [settingsFailure, setSettingsFailure] = useState<string | null>(null);
  // One stable key per person card, so that a card and its fields stay with
  // their person when another person is removed.
  const [cardKeys, setCardKeys] = useState<number[]>(() => newCardKeys(1));
  const [textProfile, setTextProfile] = useState(DEFAULT_TEXT_PROFILE);
  const [step, setStep] = useState(0);
  const [parseStatus, setParseStatus] = useState("");
  const [error, setError] = useState("");
  const [showConflicts, setShowConflicts] = useState(false);
  // Counts the refusals for missing fields; each brings the first into view.
  // The missing fields are marked while it is above 0: from a refused
  // "Weiter" until the step is left or a person is added or removed.
  const [missingRefusals, setMissingRefusals] = useState(0);
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<FileResult[] | null>(null);
  // The pasted text of the last parse that found parties: going back to the
  // first step and on again keeps the corrections of the later steps unless
  // the text was changed.
  const lastParsedText = useRef<string | null>(null);
  const askedForSettings = useRef(false);
  const main = useRef<HTMLElement>(null);

  // Every step opens at its top, whatever the step before was scrolled to.
  useEffect(() => {
    if (main.current) main.current.scrollTop = 0;
  }, [step]);

  // After a refusal, the first marked field comes into view and takes the
  // focus, so that the person sees at once what is missing.
  useEffect(() => {
    if (missingRefusals === 0) return;
    const first = main.current?.querySelector<HTMLElement>('.authorized-list [aria-invalid="true"]');
    if (!first) return;
    first.scrollIntoView?.({ block: "center" });
    first.focus({ preventScroll: true });
  }, [missingRefusals]);

  useEffect(() => {
    if (askedForSettings.current) return;
    askedForSettings.current = true;
    getSettings().then(
      (settings) => {
        const stored = Array.isArray(settings?.notaries) ? settings.notaries : [];
        setNotaries(stored);
        setTextProfile(getTextProfile(settings?.integrations?.documentTextProfile).id);
        setForm((current) => withDefaultNotary(current, stored));
      },
      (failure) => setSettingsFailure(settingsUnreadableText(failure)),
    );
  }, []);

  const people = form.authorizedPeople;
  const chosenNotary = findNotary(notaries, form.notarId);

  function setPrincipalField(key: keyof Person, value: string) {
    setForm((current) => ({ ...current, principal: { ...current.principal, [key]: value } }));
  }

  function setPersonField(index: number, key: keyof AuthorizedPerson, value: string) {
    if (key === "relationCode" || key === "customRelation") {
      setShowConflicts(false);
      setError("");
    }
    setForm((current) => ({
      ...current,
      authorizedPeople: current.authorizedPeople.map((person, position) =>
        position === index ? updateAuthorizedPersonField(person, key, value) : person,
      ),
    }));
  }

  function parsePrincipalText() {
    const party = parseSingleParty(form.principal.rawText ?? "", textProfile);
    if (party) setForm((current) => ({ ...current, principal: { ...party.person } }));
  }

  function parsePersonText(index: number) {
    setShowConflicts(false);
    const party = parseSingleParty(people[index]?.rawText ?? "", textProfile);
    if (!party) return;
    setForm((current) => ({
      ...current,
      authorizedPeople: current.authorizedPeople.map((person, position) => {
        if (position !== index) return person;
        const relationCode = person.relationCode !== "" ? person.relationCode : inferRelation(current.principal, party.person).code;
        return {
          ...person,
          ...party.person,
          relationCode,
          geschlecht: genderForRelationCode(relationCode) ?? party.person.geschlecht,
        };
      }),
    }));
  }

  function nextFromFirstStep() {
    if (notaries.length === 0) return setError(settingsFailure ?? NO_NOTARY_STORED);
    if (form.notar.trim() === "") return setError(CHOOSE_NOTARY);
    if (form.documentTitle.trim() === "") return;
    if (chosenNotary?.isSubstitute && (form.representedNotarId ?? "") === "") return setError(CHOOSE_REPRESENTED);
    setError("");
    setShowConflicts(false);
    if (lastParsedText.current === form.sourceText) {
      setParseStatus("");
      setStep(1);
      return;
    }
    const outcome = applyParsedParties(form, textProfile);
    if (outcome.kind === "none") {
      setParseStatus(outcome.status);
      return;
    }
    lastParsedText.current = form.sourceText;
    setForm(outcome.form);
    setCardKeys(newCardKeys(outcome.form.authorizedPeople.length));
    setParseStatus("");
    setStep(1);
  }

  function next() {
    if (step === 0) return nextFromFirstStep();
    if (!isStepComplete(form, step)) {
      if (step === 2) {
        setShowConflicts(true);
        setMissingRefusals((count) => count + 1);
        setError(INCOMPLETE_PEOPLE);
      }
      return;
    }
    if (step === 2 && hasRelationConflict(people)) {
      setShowConflicts(true);
      setError(RELATION_CONFLICT);
      return;
    }
    setError("");
    setShowConflicts(false);
    setMissingRefusals(0);
    setStep((current) => Math.min(current + 1, LAST_STEP));
  }

  function back() {
    setError("");
    setShowConflicts(false);
    setMissingRefusals(0);
    setStep((current) => Math.max(current - 1, 0));
  }

  function addPerson() {
    setShowConflicts(false);
    setMissingRefusals(0);
    setForm(addAuthorizedPerson);
    setCardKeys((keys) => [...keys, ...newCardKeys(1)]);
  }

  function removePerson(index: number) {
    if (people.length <= 1) return;
    setShowConflicts(false);
    setMissingRefusals(0);
    setCardKeys((keys) => keys.filter((_, position) => position !== index));
    setForm((current) => removeAuthorizedPerson(current, index));
  }

  async function generate() {
    setBusy(true);
    setError("");
    setResult(null);
    try {
      setResult(await createDocument(documentRequest(form)));
    } catch (failure) {
      setError(commandErrorText(failure, GENERATION_FAILED));
    } finally {
      setBusy(false);
    }
  }

  function reset() {
    setForm(initialDocumentForm());
    setCardKeys(newCardKeys(1));
    setStep(0);
    setParseStatus("");
    setError("");
    setResult(null);
    setShowConflicts(false);
    setMissingRefusals(0);
    lastParsedText.current = null;
  }

  const done = result !== null;
  const errorLine = error !== "" ? <p className="error-message">{error}</p> : null;

  return (
    <main className="page wizard-page" data-page="document-generation" ref={main}>
      <div className="page-head">
        <div>
          <h1>Vertrag erstellen</h1>
          <p>Vorsorgevollmachten und Vertragsentwürfe effizient erstellen</p>
        </div>
      </div>
      <WizardStepper currentStep={step} allDone={done} />

      {step === 0 ? (
        <WizardPanel
          icon={<FileText size={24} aria-hidden="true" />}
          title="Vertragstyp"
          subtitle="Freitext einfügen — wird beim Weiter automatisch gefiltert"
        >
          <div className="form-stack">
            <Field label="Vertragstyp">
              <select
                className="input"
                value={form.documentTitle}
                onChange={(event) => setForm((current) => ({ ...current, documentTitle: event.target.value }))}
              >
                {DOCUMENT_TYPES.map((type) => (
                  <option key={type} value={type}>
                    {type}
                  </option>
                ))}
              </select>
            </Field>
            <NotaryChoice
              notaries={notaries}
              unavailable={settingsFailure}
              notarId={form.notarId}
              representedNotarId={form.representedNotarId}
              onNotaryChange={(choice) => setForm((current) => ({ ...current, ...choice }))}
              onRepresentedChange={(representedNotarId) => setForm((current) => ({ ...current, representedNotarId }))}
            />
            <Field label="Parteien-Freitext">
              <TextArea
                rows={12}
                placeholder="Text aus der Kanzleisoftware hier einfügen"
                value={form.sourceText}
                onChange={(event) => {
                  const sourceText = event.target.value;
                  setForm((current) => ({ ...current, sourceText }));
                }}
              />
            </Field>
            {parseStatus !== "" ? <p className="inline-status">{parseStatus}</p> : null}
          </div>
        </WizardPanel>
      ) : null}

      {step === 1 ? (
        <WizardPanel icon={<User size={24} aria-hidden="true" />} title="Vollmachtgeber" subtitle="Gefilterte Daten prüfen">
          <PrincipalEditor person={form.principal} onChange={setPrincipalField} onParseRawText={parsePrincipalText} />
        </WizardPanel>
      ) : null}

      {step === 2 ? (
        <WizardPanel
          icon={<Users size={24} aria-hidden="true" />}
          title="Bevollmächtigte Personen"
          subtitle="Mindestens eine Person erforderlich"
          action={
            <Button icon={<Plus size={17} aria-hidden="true" />} onClick={addPerson}>
              Person hinzufügen
            </Button>
          }
        >
          <div className="authorized-list">
            {people.map((person, index) => (
              <article className="person-card spacious" key={cardKeys[index] ?? `card-${index}`}>
                <div className="person-card-head">
                  <h3>Person {index + 1}</h3>
                  <button
                    type="button"
                    className="icon-button subtle"
                    aria-label="Person entfernen"
                    title="Person entfernen"
                    disabled={people.length <= 1}
                    onClick={() => removePerson(index)}
                  >
                    <Trash2 size={17} aria-hidden="true" />
                  </button>
                </div>
                <AuthorizedPersonEditor
                  person={person}
                  onChange={(key, value) => setPersonField(index, key, value)}
                  onParseRawText={() => parsePersonText(index)}
                  relationConflict={showConflicts ? relationConflict(people, index) : undefined}
                  errors={missingRefusals > 0 ? missingFieldErrors(person) : undefined}
                />
              </article>
            ))}
          </div>
        </WizardPanel>
      ) : null}

      {step === 3 ? (
        <WizardPanel
          icon={done ? <ClipboardCheck size={24} aria-hidden="true" /> : <ClipboardList size={24} aria-hidden="true" />}
          title={done ? "Export abgeschlossen" : "Zusammenfassung & Word-Export"}
          subtitle="Vorsorgevollmacht"
        >
          <DocumentSummary form={form} notaries={notaries} />
          {done ? null : (
            <RepresentationOrderBox form={form} onSelect={(order) => setForm((current) => setRepresentationOrder(current, order))} />
          )}
          {errorLine}
          <ResultPanel result={result} />
        </WizardPanel>
      ) : null}

      {step < LAST_STEP ? errorLine : null}

      <div className={done ? "wizard-actions completed" : "wizard-actions"}>
        {done ? (
          <div className="wizard-actions-group">
            <Button icon={<RotateCcw size={18} aria-hidden="true" />} onClick={reset}>
              Dokument neu generieren
            </Button>
            <Button variant="primary" icon={<House size={18} aria-hidden="true" />} onClick={onExit}>
              Zum Start
            </Button>
          </div>
        ) : (
          <>
            <Button icon={<ArrowLeft size={18} aria-hidden="true" />} disabled={step === 0 || busy} onClick={back}>
              Zurück
            </Button>
            {step < LAST_STEP ? (
              <Button
                variant="primary"
                icon={<ArrowRight size={18} aria-hidden="true" />}
                disabled={step !== 2 && !isStepComplete(form, step)}
                onClick={next}
              >
                Weiter
              </Button>
            ) : (
              <Button
                variant="primary"
                icon={<WandSparkles size={18} aria-hidden="true" />}
                disabled={busy}
                onClick={() => void generate()}
              >
                {busy ? "Wird generiert…" : "Word-Dokument generieren"}
              </Button>
            )}
          </>
        )}
      </div>
    </main>
  );
}
