// Fills the wizard's principal and authorised persons from the pasted text.
import type { AuthorizedPerson } from "../frame/commands";
import { parseParties } from "./partyParser";
import { inferRelation, sortAuthorizedPeople } from "./relations";
import type { WizardForm } from "./wizardForm";

export const NO_PARTIES_STATUS = "Keine Parteien erkannt. Bitte prüfen Sie den eingefügten Text.";

const PRINCIPAL_ROLE = /vollmachtgeber|übergeber|geber|auftraggeber/iu;
const SUBSTITUTE_ROLE = /ersatz/iu;

export type ParseOutcome = { kind: "none"; status: string } | { kind: "parsed"; form: WizardForm };

// The principal is the first party whose role names a giver (else the first
// party); every other party becomes an authorised person, with the relation
// guessed towards the principal, in representation order.
export function applyParsedParties(form: WizardForm, profile: string): ParseOutcome {
  const parties = parseParties(form.sourceText, profile);
  if (parties.length === 0) return { kind: "none", status: NO_PARTIES_STATUS };

  const found = parties.findIndex((party) => PRINCIPAL_ROLE.test(party.role));
  const principalIndex = found >= 0 ? found : 0;
  const principalParty = parties[principalIndex];
  const principal = { ...principalParty.person, rawText: principalParty.rawText };

  const authorized: AuthorizedPerson[] = parties
    .filter((_, index) => index !== principalIndex)
    .map((party) => ({
      ...party.person,
      rawText: party.rawText,
      rolle: SUBSTITUTE_ROLE.test(party.role) ? "Ersatzbevollmächtigte Person" : "Bevollmächtigte Person",
      relationCode: inferRelation(principal, party.person).code,
      customRelation: "",
      priority: null,
    }));

  return {
    kind: "parsed",
    form: {
      ...form,
      principal,
      authorizedPeople: authorized.length > 0 ? sortAuthorizedPeople(authorized) : form.authorizedPeople,
    },
  };
}
