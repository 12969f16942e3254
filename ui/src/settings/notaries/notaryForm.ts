import type { Notar, NotarInput } from "../../frame/commands/types";

export const emptyNotaryForm: NotarInput = {
  titel: "",
  vorname: "",
  nachname: "",
  zusatz: "",
  isSubstitute: false,
  substitutesFor: [],
};

// The form for a stored notary; keys the file may lack take their defaults.
export function notaryFormOf(notar: Notar): NotarInput {
  return {
    titel: notar.titel ?? "",
    vorname: notar.vorname ?? "",
    nachname: notar.nachname ?? "",
    zusatz: notar.zusatz ?? "",
    isSubstitute: notar.isSubstitute ?? false,
    substitutesFor: notar.substitutesFor ?? [],
  };
}
