// The notaries that a substitute may represent, and the choice of a notary.
import { formatNotaryName, type Notar } from "../frame/commands";

// The notaries of the list that are no substitutes and whose id the
// substitute names, in list order.
export function notaryCandidates(notaries: readonly Notar[], notary: Notar): Notar[] {
  const named = new Set(notary.substitutesFor ?? []);
  return notaries.filter((candidate) => !candidate.isSubstitute && named.has(candidate.id));
}

export interface NotaryChoiceValue {
  notarId: string;
  notar: string;
  representedNotarId: string;
}

// Choosing a notary: its id and name, and the represented notary when the
// notary has exactly one candidate.
export function chooseNotary(notaries: readonly Notar[], notary: Notar): NotaryChoiceValue {
  const candidates = notaryCandidates(notaries, notary);
  return {
    notarId: notary.id,
    notar: formatNotaryName(notary),
    representedNotarId: candidates.length === 1 ? candidates[0].id : "",
  };
}

export function findNotary(notaries: readonly Notar[], id: string | undefined): Notar | undefined {
  return id === undefined ? undefined : notaries.find((notary) => notary.id === id);
}
