import type { Notar } from "./types";

type NamedNotar = Pick<Notar, "titel" | "vorname" | "nachname"> & { zusatz?: string | null };

// The display name of a notary: "Dr. Anna Berger, Notarin".
export function formatNotaryName(notar: NamedNotar): string {
  const name = [notar.titel, notar.vorname, notar.nachname]
    .map((part) => (part ?? "").trim())
    .filter((part) => part !== "")
    .join(" ");
  const zusatz = (notar.zusatz ?? "").trim();
  return zusatz === "" ? name : `${name}, ${zusatz}`;
}
