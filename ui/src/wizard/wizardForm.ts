// The wizard's one form, its start values and the pure operations on it.
import type { AuthorizedPerson, DocumentForm } from "../frame/commands";
import { isAuthorizedPersonComplete, isPersonComplete } from "./completeness";
import { emptyAuthorizedPerson, emptyPerson, type Person } from "./persons";

export const WIZARD_STEPS = ["Vertragstyp", "Vollmachtgeber:in", "Bevollmächtigte:r", "Export"] as const;
export const DOCUMENT_TYPES = ["Vorsorgevollmacht"] as const;

// notarId and representedNotarId are absent until a notary has been chosen.
export interface WizardForm {
  documentTitle: string;
  sourceText: string;
  notar: string;
  notarId?: string;
  representedNotarId?: string;
  principal: Person;
  authorizedPeople: AuthorizedPerson[];
  createPdf: boolean;
}

export function initialDocumentForm(): WizardForm {
  return {
    documentTitle: DOCUMENT_TYPES[0],
    sourceText: "",
    notar: "",
    principal: emptyPerson("weiblich"),
    authorizedPeople: [emptyAuthorizedPerson()],
    createPdf: false,
  };
}

export function isStepComplete(form: WizardForm, step: number): boolean {
  switch (step) {
    case 0:
      return form.documentTitle.trim() !== "";
    case 1:
      return isPersonComplete(form.principal);
    case 2:
      return form.authorizedPeople.length > 0 && form.authorizedPeople.every(isAuthorizedPersonComplete);
    default:
      return true;
  }
}

function withoutPriorities(people: readonly AuthorizedPerson[]): AuthorizedPerson[] {
  return people.map((person) => ({ ...person, priority: null }));
}

export function addAuthorizedPerson(form: WizardForm): WizardForm {
  return { ...form, authorizedPeople: [...withoutPriorities(form.authorizedPeople), emptyAuthorizedPerson()] };
}

export function removeAuthorizedPerson(form: WizardForm, index: number): WizardForm {
  if (form.authorizedPeople.length <= 1) return form;
  return {
    ...form,
    authorizedPeople: withoutPriorities(form.authorizedPeople.filter((_, position) => position !== index)),
  };
}

// The representation order as person indices in rank order; none clears it.
export function setRepresentationOrder(form: WizardForm, order: readonly number[] | null): WizardForm {
  const ranks = new Map<number, number>();
  (order ?? []).forEach((personIndex, position) => ranks.set(personIndex, position + 1));
  return {
    ...form,
    authorizedPeople: form.authorizedPeople.map((person, index) => ({ ...person, priority: ranks.get(index) ?? null })),
  };
}

// The request as create_document takes it: every key that is present, the
// persons with their own text, priorities as numbers or null.
export function documentRequest(form: WizardForm): DocumentForm {
  const request: Record<string, unknown> = {
    documentTitle: form.documentTitle,
    sourceText: form.sourceText,
    notar: form.notar,
    principal: { ...form.principal, rawText: form.principal.rawText ?? "" },
    authorizedPeople: form.authorizedPeople.map((person) => ({
      ...person,
      rawText: person.rawText ?? "",
      priority: typeof person.priority === "number" ? person.priority : null,
    })),
    createPdf: false,
  };
  if (form.notarId !== undefined) request.notarId = form.notarId;
  if (form.representedNotarId !== undefined) request.representedNotarId = form.representedNotarId;
  // The program reads a missing notarId or representedNotarId as empty.
  return request as unknown as DocumentForm;
}
